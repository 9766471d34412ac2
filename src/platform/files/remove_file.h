// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Deleting one file.

#include <QString>

namespace platform {

// Deletes the file at path; a symbolic link goes as a link and its target stays, and a FIFO,
// socket or device node goes as a file does. An empty folder in its place is removed too. Throws
// PlatformError: 53 for a missing file, 76 for a missing directory on the way, 70 for no
// permission, 75 for a folder that is not empty.
void removeFile(const QString &path);

} // namespace platform
