// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Internal to the platform's file classes: opening a file by path.

#include "native_path.h"

#include <fcntl.h>
#include <sys/types.h>

namespace platform::detail {

// A descriptor of the regular file at path (the folder, with O_DIRECTORY) opened with flags
// (close-on-exec added), retried while a signal interrupts the call. Every reader and writer of
// files opens through here: the open never waits (it is made without blocking, which is then
// cleared unless flags ask for it), and a FIFO, socket, device or folder in the file's place fails
// with 75 before a byte is read or written. Throws PlatformError: 64 for a bad name, 53 for a
// missing file, 76 for a missing directory on the way, otherwise what errno says.
int openFile(const NativePath &path, int flags, mode_t mode = 0);

// The regular file at path opened for reading as openFile opens it, and its size then.
struct OpenedForReading {
    int fd;
    qint64 size;
};
OpenedForReading openForReading(const NativePath &path);

// Throws the error of a failed call on the file at path: a missing file is 53, unless a directory
// on the way is missing (76); otherwise what errno says.
[[noreturn]] void raisePathError(int err, const NativePath &path);

} // namespace platform::detail
