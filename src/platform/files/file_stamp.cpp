// SPDX-License-Identifier: GPL-3.0-or-later
#include "file_stamp.h"

#include <QFile>

#include <sys/stat.h>

namespace platform {

// Builds the stamp from one stat call, so the file is never opened.
std::optional<FileStamp> fileStamp(const QString &path)
{
    struct stat st { };
    // Any failure gives nullopt, an unsearchable folder as much as a missing file.
    if (::stat(QFile::encodeName(path).constData(), &st) != 0)
        return std::nullopt;
    // Widened before multiplying, so a 32-bit time_t cannot overflow: 2 s and 5 ns give
    // 2000000005.
    const auto ns = [](const timespec &t) {
        return std::int64_t(t.tv_sec) * 1000000000 + t.tv_nsec;
    };
    return FileStamp{std::int64_t(st.st_size), ns(st.st_mtim), ns(st.st_ctim),
                     std::uint64_t(st.st_ino), std::uint64_t(st.st_dev)};
}

} // namespace platform
