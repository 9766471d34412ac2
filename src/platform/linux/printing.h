// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Printing plain text on a QPrinter: what the printer of a text-mode program would put on paper.

#include <QString>

class QPrinter;

namespace platform {

// Prints text, its lines broken at CR LF, in a fixed-pitch font: long lines wrap, tabs stop every
// eight columns, a page that is full starts the next one. Throws PlatformError (ERR_PRINTER) when
// the printer cannot be opened or the document did not reach it.
void printText(QPrinter &printer, const QString &text);

} // namespace platform
