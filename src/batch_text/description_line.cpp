// SPDX-License-Identifier: GPL-3.0-or-later
#include "description_line.h"

#include "platform/files/codepage.h"
#include "platform/files/line_search.h"

namespace description_line {

namespace {

constexpr qsizetype markLength = 3;

bool isMark(QByteArrayView start)
{
    return start == "REM" || start == "Rem" || start == "rem";
}

} // namespace

std::optional<QByteArray> descriptionIn(QByteArrayView line)
{
    // A line shorter than three bytes is compared whole, since first() must not be asked for more
    // than there is.
    if (!isMark(line.first(qMin(line.size(), markLength))))
        return std::nullopt;
    // "REM Backup" gives "Backup"; a bare "REM" gives an empty description, not nullopt, and
    // sliced(4) would overrun it.
    return line.size() > markLength + 1 ? line.sliced(markLength + 1).toByteArray() : QByteArray();
}

std::optional<QString> ReadDescription(platform::LineSearch &file, const std::atomic<bool> &abandoned,
                                       qint64 from, qint64 to)
{
    // Keep these spellings the same as in isMark: the result of descriptionIn is dereferenced
    // below without a check.
    static const QList<QByteArray> marks{"REM", "Rem", "rem"};
    // The limit is 3 + 1 + 4096 = 4100 bytes.
    const auto line = file.find(marks, markLength + 1 + maxDescriptionLength, abandoned, from, to);
    if (!line)
        return std::nullopt;
    return platform::decode8bit(*descriptionIn(*line));
}

std::optional<QString> ReadDescription(const QString &path)
{
    static const std::atomic<bool> never{false};
    platform::LineSearch file(path);
    return ReadDescription(file, never);
}

} // namespace description_line
