// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The Save As dialog: Qt's own file dialog, so that it looks and behaves the same on every desktop.

#include "platform/common_dialog.h"

#include <QStringList>

class QWidget;

namespace platform {

// The dialog's name filters as Qt spells them: "Batch (*.bat)|*.bat" becomes "Batch (*.bat)";
// a description that does not show its patterns gets them added in parentheses.
QStringList qtNameFilters(const QString &filter);

// Runs the Save As dialog over owner and fills in dialog.fileName (empty when cancelled) and the
// OFN_EXTENSIONDIFFERENT bit of dialog.flags.
void runSaveDialog(CommonDialog &dialog, QWidget *owner);

} // namespace platform
