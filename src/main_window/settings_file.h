// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The settings file: one 128-byte record holding the batch directory as a 16-bit little-endian length
// and that many bytes of text.

#include <QString>

namespace settings_file {

constexpr int RecordLength = 128;
constexpr int MaxDirectoryLength = RecordLength - 2;

// Whether a settings file may live in folder: not without one, and never in the root, which
// belongs to the system (and which a program running as root could write to).
bool usableFolder(const QString &folder);

// The settings file in the Windows directory. Throws PlatformError (76) when that directory is not
// a usable folder.
QString pathIn(const QString &windowsDir);

// Opens the file (created empty when missing; read-only when it may be read but not written), reads
// record 1 and closes it. An empty file reads as an empty directory. Throws PlatformError when the
// file cannot be opened or read, or its record is malformed: a length over 126 (59), past the end
// of the file, over a NUL byte or a directory that is not absolute (62). The directory
// comes back byte for byte (see platform/files/path_codec.h). A file outside a usable folder fails
// with 76 and is never opened.
QString readBatchPath(const QString &iniFile);

// Opens the file (created empty when missing), writes record 1 and closes it. Throws PlatformError;
// a directory longer than 126 bytes fails with 59, one that no bytes stand for (a NUL, a lone
// surrogate of its own) with 64; both leave the file as it was. A file outside a usable folder fails
// with 76 and is never opened.
void writeBatchPath(const QString &iniFile, const QString &directory);

} // namespace settings_file
