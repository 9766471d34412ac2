// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// What tells one version of a file from another without reading it: a file replaced (a package
// upgrade renames a new one into place) gets a new inode and change time even when its size and
// modification time are kept.

#include <QString>

#include <cstdint>
#include <optional>

namespace platform {

struct FileStamp {
    std::int64_t size = 0;
    std::int64_t modifiedNs = 0;
    std::int64_t changedNs = 0;
    std::uint64_t inode = 0;
    std::uint64_t device = 0;

    friend bool operator==(const FileStamp &, const FileStamp &) = default;
};

// The stamp of the file a path leads to (a link is followed); nothing when there is none.
std::optional<FileStamp> fileStamp(const QString &path);

} // namespace platform
