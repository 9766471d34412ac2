// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The settings of a common file dialog, as a form carries them from creation on. The platform's
// Save As dialog takes them and hands back the chosen file's name.

#include <QString>

namespace platform {

// Flags of the Save As dialog.
constexpr int OFN_OVERWRITEPROMPT = 0x2; // ask before replacing an existing file
constexpr int OFN_EXTENSIONDIFFERENT =
    0x400; // set by the dialog when the name's extension is not defaultExt
constexpr int OFN_PATHMUSTEXIST = 0x800; // a typed directory must exist

struct CommonDialog {
    QString title;
    // Pairs of a description and its patterns, all separated by "|": "Batch (*.bat)|*.bat".
    QString filter;
    // Added to a name typed without an extension.
    QString defaultExt;
    // A cancelled dialog is reported as an error only when this is set.
    bool cancelError = false;
    int flags = 0;
    QString initialDir;
    // The chosen file; empty when none was chosen.
    QString fileName;
};

} // namespace platform
