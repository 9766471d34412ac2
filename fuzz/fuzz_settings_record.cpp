// SPDX-License-Identifier: GPL-3.0-or-later
// The settings record reader on a file of any bytes: it reads a directory or fails with 59 or 62,
// never changes the file, and what it reads is written back to the same record.

#include "main_window/settings_file.h"
#include "platform/errors.h"
#include "platform/files/path_codec.h"
#include "scratch.h"

#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray file(reinterpret_cast<const char *>(data), qsizetype(size));
    const QByteArray path = fuzz::scratchFile("input");
    fuzz::writeWhole(path, file);

    QString directory;
    try {
        directory = settings_file::readBatchPath(platform::decodePath(path));
    } catch (const platform::PlatformError &e) {
        fuzz::check(e.number() == platform::ERR_BAD_RECORD_LENGTH
                        || e.number() == platform::ERR_INPUT_PAST_END,
                    "a malformed record fails with 59 or 62");
        fuzz::check(fuzz::readWhole(path) == file, "a failed read leaves the file as it was");
        return 0;
    }
    fuzz::check(fuzz::readWhole(path) == file, "reading leaves the file as it was");

    // The record's text, byte for byte.
    const QByteArray text = platform::encodePath(directory);
    if (file.isEmpty()) {
        fuzz::check(directory.isEmpty(), "an empty file reads as no directory");
        return 0;
    }
    const int length = uint8_t(file[0]) | (uint8_t(file[1]) << 8);
    fuzz::check(length <= settings_file::MaxDirectoryLength, "length within the record");
    fuzz::check(text == file.mid(2, length), "the directory is the record's bytes");

    const QByteArray copy = fuzz::scratchFile("copy");
    fuzz::writeWhole(copy, QByteArray());
    settings_file::writeBatchPath(platform::decodePath(copy), directory);
    const QByteArray written = fuzz::readWhole(copy);
    fuzz::check(written == file.left(2 + length), "written back as it was read");
    fuzz::check(settings_file::readBatchPath(platform::decodePath(copy)) == directory,
                "and reads the same");
    return 0;
}
