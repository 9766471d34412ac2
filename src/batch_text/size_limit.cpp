// SPDX-License-Identifier: GPL-3.0-or-later
#include "size_limit.h"

#include "loaded_text.h"
#include "platform/files/file_identity.h"
#include "platform/files/path_codec.h"

namespace loaded_text {

std::optional<QString> tooLargeToEdit(const QString &path)
{
    const std::optional<platform::FileStat> stat = platform::statFile(path);
    if (!stat || stat->size <= largestFile)
        return std::nullopt;
    // Decimal megabytes, as file managers show them, rounded to the nearest.
    const qint64 megabytes = (stat->size + 500000) / 1000000;
    return QStringLiteral("%1 is %2 MB; the editor holds files up to %3 MiB.")
        .arg(platform::displayPath(path))
        .arg(megabytes)
        .arg(largestFile / (1024 * 1024));
}

} // namespace loaded_text
