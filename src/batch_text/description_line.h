// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// A batch file's description: the rest of its first REM command, after the line's fourth character.
// A REM command is a line that begins with "REM", "Rem" or "rem" followed by a blank, a tab, ",",
// ";", "=" or the line's end, as the command interpreter reads it: "remind" and "REMARK" are
// commands of their own. Nothing is trimmed.

#include <QByteArray>
#include <QByteArrayView>
#include <QString>

#include <atomic>
#include <limits>
#include <optional>

namespace platform {
class LineSearch;
}

namespace description_line {

// What lblDescription shows for a file without a description line; the editor compares with it.
inline const QString noDescription = QStringLiteral("No description available");

// A description is held to this many characters; the rest of its line is never read. Far more
// than the panel shows, and no line of any length can exhaust memory or the panel's text layout.
constexpr qsizetype maxDescriptionLength = 4096;

// True when a line that begins with start (its first four bytes or more, or the whole line) is a
// description line. The one rule every reader and writer of descriptions asks.
bool isDescriptionLine(QByteArrayView start);

// The description the line gives, or nullopt when it is no description line.
std::optional<QByteArray> descriptionIn(QByteArrayView line);

// Reads path up to its first description line and no further; nullopt when it has none. Lines
// before it are skipped without being kept, however long. Throws PlatformError when the file
// cannot be opened or read; a FIFO, socket, device or folder in the file's place is never read
// (75).
std::optional<QString> readDescription(const QString &path);

// The same on a file already open, from any thread, among the lines that begin at from or later and
// before to; nullopt too once abandoned is true.
std::optional<QString> readDescription(platform::LineSearch &file,
                                       const std::atomic<bool> &abandoned, qint64 from = 0,
                                       qint64 to = std::numeric_limits<qint64>::max());

} // namespace description_line
