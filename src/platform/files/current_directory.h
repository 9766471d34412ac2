// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The process's current directory, its name carried byte for byte (see path_codec.h).

#include <QString>

namespace platform {

// Throws PlatformError (76 when the current directory has been removed).
QString currentDirectory();

// The current directory, or an empty text when it can no longer be named (it was removed).
QString currentDirectoryIfAny();

// Makes directory the current directory. Throws PlatformError: 76 when it is missing or not a
// directory, 70 without permission to enter it, 64 for a bad or too long name.
void setCurrentDirectory(const QString &directory);

// path made absolute against the current directory, without "." and ".." steps or a trailing "/"
// (except the root's).
QString absolutePath(const QString &path);

// path with every link resolved, byte for byte; a path that does not exist yet is only made absolute.
QString canonicalPath(const QString &path);

// The folder that holds path (made absolute): "/" for anything directly in the root.
QString parentFolder(const QString &path);

} // namespace platform
