#pragma once
// The settings file: one 128-byte record holding the batch directory as a 16-bit little-endian length
// and that many bytes of text.

#include <QString>

namespace settings_file {

constexpr int RecordLength = 128;
constexpr int MaxDirectoryLength = RecordLength - 2;

// Opens the file (created empty when missing), reads record 1 and closes it. An empty file reads as
// an empty directory. Throws PlatformError when the file cannot be opened or read, or its record is
// malformed: a length over 126 (59), past the end of the file or over a NUL byte (62). The directory
// comes back byte for byte (see platform/files/path_codec.h).
QString ReadBatchPath(const QString &iniFile);

// Opens the file (created empty when missing), writes record 1 and closes it. Throws PlatformError;
// a directory longer than 126 bytes fails with 59, one that no bytes stand for (a NUL, a lone
// surrogate of its own) with 64; both leave the file as it was.
void WriteBatchPath(const QString &iniFile, const QString &directory);

} // namespace settings_file
