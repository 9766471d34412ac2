// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// A very long line shown in pieces. Scintilla lays a line out whole, every character measured at
// once on the window's thread, whenever any of it is on the screen: a line of 60 MB held the window
// for over 20 s. So a line longer than longLinePiece characters is held in the box as pieces of
// that many characters, each ended by a display break: a line end to Scintilla, nothing to the
// text. What the box gives back (its text, the selection, the clipboard, Save, a recovery copy,
// screen readers) has every display break taken out again.
//
// The display break is U+2028 LINE SEPARATOR, which Scintilla takes as a line end once its
// Unicode line ends are on. No byte of the 8-bit code page decodes to it, and the box turns one
// that is pasted, dropped or typed into a line end of its own, so in the box it is always ours.

#include <QByteArray>
#include <QByteArrayView>

namespace platform {

// Far beyond any line a batch file can run (COMMAND.COM takes 127 characters), and a screenful of
// such pieces is laid out in about 15 ms (Scintilla measures some 0.4 us a character).
constexpr qsizetype longLinePiece = 2048;

// U+2028 in UTF-8.
constexpr char displayBreak[] = "\xE2\x80\xA8";
constexpr qsizetype displayBreakSize = 3;

// UTF-8 text with a display break after every longLinePiece characters of a line, where more of
// that line follows. column: the characters of its first line that are before the text already;
// endColumn, when given, is told the same for what follows the text. Text without such a line
// comes back shared, not copied.
QByteArray withDisplayBreaks(const QByteArray &utf8, qsizetype column = 0,
                             qsizetype *endColumn = nullptr);

// The text without its display breaks.
QByteArray withoutDisplayBreaks(QByteArrayView utf8);
// The same in place.
void dropDisplayBreaks(QByteArray &utf8);

// Where the first display break of utf8 from i on starts; -1 when none does.
qsizetype firstDisplayBreak(QByteArrayView utf8, qsizetype i);

// True when utf8 holds a display break.
bool hasDisplayBreak(QByteArrayView utf8);

// True for the second, third or fourth byte of a UTF-8 character.
inline bool isContinuationByte(char c)
{
    return (static_cast<unsigned char>(c) & 0xC0) == 0x80;
}

// True when a display break starts at i.
inline bool isDisplayBreakAt(QByteArrayView utf8, qsizetype i)
{
    return i >= 0 && i + displayBreakSize <= utf8.size() && utf8[i] == displayBreak[0]
           && utf8[i + 1] == displayBreak[1] && utf8[i + 2] == displayBreak[2];
}

} // namespace platform
