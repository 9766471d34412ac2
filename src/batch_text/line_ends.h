// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// A batch file's line ends, kept as the file has them: CR LF, LF or a lone CR, mixed if so. A line
// the program adds (a new description line, a line typed with Enter) takes the file's own.

#include <QByteArrayView>

namespace line_ends {

constexpr QByteArrayView crLf("\r\n");

// The line end text uses most: CR LF, LF or a lone CR. CR LF for a text without any, and before
// the others on a tie.
QByteArrayView commonestIn(QByteArrayView text);

// Where the line that begins at from ends: its first CR or LF, or the end of text.
qsizetype lineEndFrom(QByteArrayView text, qsizetype from);

// How many bytes the line end at `at` takes: 2 for CR LF, 1 for LF or a lone CR, 0 at the end.
qsizetype lineEndLength(QByteArrayView text, qsizetype at);

// True when text ends with a line end, so that its last line is ended.
inline bool endsWithLineEnd(QByteArrayView text)
{
    return !text.isEmpty() && (text.back() == '\r' || text.back() == '\n');
}

} // namespace line_ends
