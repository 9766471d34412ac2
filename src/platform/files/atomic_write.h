// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Writing a whole file so that it is either the old file or the new one, never a mixture: the bytes
// go to a temporary file beside it, reach the disk, and only then take the old file's place.

#include <QByteArrayView>
#include <QString>

#include <span>

namespace platform {

// Makes the file at path hold exactly bytes. When no temporary file can be made beside an existing
// file that may itself be written (a read-only or immutable folder), or the file has more than one
// name (hard links, which must all see the new bytes), the file is written in place instead, once
// the room for its new size is sure: a full disk then fails with 61 and leaves it as it was. An
// existing file keeps its permissions and, where we
// may set them, its owner and group; a link is followed and stays a link. A new file gets the usual
// permissions of a new file. On any failure the old file is as it was, no temporary file is left,
// and PlatformError is thrown: 70 when the file or its directory may not be written, 61 for a full
// disk, 76 when the directory is missing, 75 when path names a directory or something that is no
// regular file, 64 for a bad name.
void writeFileAtomically(const QString &path, QByteArrayView bytes);
// The same for a file made of pieces, written one after another.
void writeFileAtomically(const QString &path, std::span<const QByteArrayView> pieces);

// True when path names an existing file of any kind (a dangling link counts as missing).
bool fileExists(const QString &path);

} // namespace platform
