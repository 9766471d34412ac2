// SPDX-License-Identifier: GPL-3.0-or-later
#include "saved_text.h"

#include "batch_text/description_line.h"
#include "batch_text/line_ends.h"
#include "platform/files/codepage.h"

namespace saved_text {

namespace {

constexpr QByteArrayView mark("REM ");
// "REM" and the separating character that the reader drops.
constexpr qsizetype kept = 4;

struct Line {
    qsizetype start, end; // end: where its line end is, or the end of the body
    QByteArrayView in(QByteArrayView body) const { return body.sliced(start, end - start); }
};

// Lines end as the reader ends them: at CR LF, LF or a lone CR.
std::optional<Line> descriptionLine(QByteArrayView body)
{
    qsizetype start = 0;
    while (start < body.size()) {
        const qsizetype end = line_ends::lineEndFrom(body, start);
        if (description_line::isDescriptionLine(body.sliced(start, qMin(end - start, kept))))
            return Line{start, end};
        start = end + line_ends::lineEndLength(body, end);
    }
    return std::nullopt;
}

} // namespace

std::optional<QByteArray> descriptionLineOf(QByteArrayView body)
{
    if (const auto line = descriptionLine(body))
        return line->in(body).toByteArray();
    return std::nullopt;
}

std::optional<QByteArray> descriptionLineOf(QStringView body)
{
    for (qsizetype start = 0; start < body.size();) {
        qsizetype end = start;
        while (end < body.size() && body[end] != u'\r' && body[end] != u'\n')
            ++end;
        // Whether it is a description line is the rule's to say, from its first characters; a
        // character past ASCII is no part of a mark.
        char head[kept];
        qsizetype n = 0;
        for (; n < kept && start + n < end && body[start + n].unicode() < 0x80; ++n)
            head[n] = char(body[start + n].unicode());
        if (n == qMin(kept, end - start)
            && description_line::isDescriptionLine(QByteArrayView(head, n)))
            return platform::encode8bit(body.sliced(start, end - start));
        start =
            end + (end + 1 < body.size() && body[end] == u'\r' && body[end + 1] == u'\n' ? 2 : 1);
    }
    return std::nullopt;
}

Placement placementOf(QByteArrayView body, std::optional<QByteArrayView> description,
                      std::optional<QByteArrayView> openedLine, qsizetype boxLength)
{
    if (!description)
        return Placement::BodyAsItStands;
    const auto line = descriptionLine(body);
    if (!line)
        return Placement::NewFirstLine;
    const QByteArrayView now = line->in(body);
    const QByteArray shown = *description_line::descriptionIn(now);
    if (shown == *description)
        return Placement::BodyAsItStands;
    // A line whose description the box could not hold whole would lose its end.
    if (openedLine && now == *openedLine && shown.size() <= boxLength)
        return Placement::IntoDescriptionLine;
    return Placement::NewFirstLine;
}

Pieces::Pieces(QByteArrayView body, std::optional<QByteArrayView> description, Placement placement,
               LineEnding ending)
{
    if (placement == Placement::BodyAsItStands || !description) {
        add(body);
        // Read back as the main window reads it: held to the same length.
        if (const auto line = descriptionLine(body))
            readBack_ = description_line::descriptionIn(line->in(body).first(
                qMin(line->end - line->start, kept + description_line::maxDescriptionLength)));
    } else if (const auto line = placement == Placement::IntoDescriptionLine ? descriptionLine(body)
                                                                             : std::nullopt) {
        // The line keeps its own line end.
        const qsizetype head = qMin(kept, line->end - line->start);
        if (head < kept)
            inserted_ = " ";
        inserted_.append(*description);
        add(body.first(line->start + head));
        add(inserted_);
        add(body.sliced(line->end));
        readBack_ = description->toByteArray();
    } else {
        inserted_.reserve(mark.size() + description->size() + ending.lineEnd.size());
        inserted_.append(mark).append(*description).append(ending.lineEnd);
        add(inserted_);
        add(body);
        readBack_ = description->toByteArray();
    }
    if (ending.endLastLine && size() > 0 && !endsWithLineEnd())
        add(ending.lineEnd);
}

void Pieces::add(QByteArrayView piece)
{
    if (!piece.isEmpty())
        pieces_[count_++] = piece;
}

qsizetype Pieces::size() const
{
    qsizetype total = 0;
    for (const QByteArrayView piece : views())
        total += piece.size();
    return total;
}

// The last byte written, whichever piece it is in.
bool Pieces::endsWithLineEnd() const
{
    for (size_t i = count_; i-- > 0;) {
        if (!pieces_[i].isEmpty())
            return line_ends::endsWithLineEnd(pieces_[i]);
    }
    return false;
}

QByteArray Pieces::joined() const
{
    QByteArray out;
    out.reserve(size());
    for (const QByteArrayView piece : views())
        out.append(piece);
    return out;
}

} // namespace saved_text
