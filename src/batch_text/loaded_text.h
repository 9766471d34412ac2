// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// What the editor shows of a batch file: every byte of it, one character a byte, its line ends as
// they are.

#include <QByteArray>
#include <QString>

namespace loaded_text {

// Far past any batch file; a bigger file would only exhaust memory in the text box.
constexpr qint64 largestFile = 64 * 1024 * 1024;

// The whole file at path as the editor's body, in the 8-bit code page. Throws PlatformError when it
// cannot be read, and 7 (out of memory) when it is larger than largestFile.
QByteArray readBody8bit(const QString &path);

} // namespace loaded_text
