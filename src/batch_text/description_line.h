// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// A batch file's description: the rest of its first line that begins with "REM", "Rem" or "rem",
// after the line's fourth character, whatever that is. Nothing is trimmed.

#include <QByteArray>
#include <QByteArrayView>
#include <QString>

#include <optional>

namespace description_line {

// What lblDescription shows for a file without a description line; the editor compares with it.
inline const QString noDescription = QStringLiteral("No description available");

// The description the line gives, or nullopt when it is no description line.
std::optional<QByteArray> descriptionIn(QByteArrayView line);

// Reads path up to its first description line and no further; nullopt when it has none. Lines
// before it are skipped without being kept, however long. Throws PlatformError when the file
// cannot be opened or read.
std::optional<QString> ReadDescription(const QString &path);

} // namespace description_line
