// SPDX-License-Identifier: GPL-3.0-or-later
#include "description_line.h"

#include "platform/files/codepage.h"
#include "platform/files/text_file.h"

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
    if (!isMark(line.first(qMin(line.size(), markLength))))
        return std::nullopt;
    return line.size() > markLength + 1 ? line.sliced(markLength + 1).toByteArray() : QByteArray();
}

std::optional<QString> ReadDescription(const QString &path)
{
    static const QList<QByteArray> marks{"REM", "Rem", "rem"};
    platform::LineReader reader(path);
    if (!reader.skipToLineStartingWith(marks))
        return std::nullopt;
    return platform::decode8bit(*descriptionIn(reader.readLine()));
}

} // namespace description_line
