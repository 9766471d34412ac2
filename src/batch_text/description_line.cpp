// SPDX-License-Identifier: GPL-3.0-or-later
#include "description_line.h"

#include "platform/files/codepage.h"
#include "platform/files/line_search.h"

namespace description_line {

namespace {

// Finds a batch file's description, the text of its first REM line. The search picks out lines by
// their mark, isDescriptionLine accepts or rejects them, and descriptionIn cuts off the mark
// before the rest is decoded from the 8-bit code page.
constexpr qsizetype markLength = 3;

// What may follow the mark: the command interpreter's delimiters; the line's end counts too.
bool isDelimiter(char c)
{
    return c == ' ' || c == '\t' || c == ',' || c == ';' || c == '=';
}

} // namespace

bool isDescriptionLine(QByteArrayView start)
{
    if (start.size() < markLength)
        return false;
    const QByteArrayView mark = start.first(markLength);
    if (mark != "REM" && mark != "Rem" && mark != "rem")
        return false;
    // REMARK fails on its A, while a bare REM passes, also with its line end still attached.
    return start.size() == markLength || isDelimiter(start[markLength]) || start[markLength] == '\r'
           || start[markLength] == '\n';
}

std::optional<QByteArray> descriptionIn(QByteArrayView line)
{
    if (!isDescriptionLine(line))
        return std::nullopt;
    // Just one delimiter goes with the mark: "REM  x" gives " x", and "REM" or "REM " gives an
    // empty description, not nullopt.
    return line.size() > markLength + 1 ? line.sliced(markLength + 1).toByteArray() : QByteArray();
}

std::optional<QString> readDescription(platform::LineSearch &file,
                                       const std::atomic<bool> &abandoned, qint64 from, qint64 to)
{
    static const QList<QByteArray> marks{"REM", "Rem", "rem"};
    // The length counts mark and delimiter too, leaving up to maxDescriptionLength bytes of text.
    const auto line = file.find(marks, markLength + 1 + maxDescriptionLength, isDescriptionLine,
                                abandoned, from, to);
    // The search asked the same rule of the line's first bytes.
    const auto description = line ? descriptionIn(*line) : std::nullopt;
    if (!description)
        return std::nullopt;
    return platform::decode8bit(*description);
}

std::optional<QString> readDescription(const QString &path)
{
    static const std::atomic<bool> never{false};
    platform::LineSearch file(path);
    return readDescription(file, never);
}

} // namespace description_line
