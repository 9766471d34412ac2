// SPDX-License-Identifier: GPL-3.0-or-later
#include "saved_text.h"

#include "batch_text/description_line.h"
#include "platform/files/codepage.h"

namespace saved_text {

namespace {

constexpr QByteArrayView crLf("\r\n");
constexpr QByteArrayView mark("REM ");
// "REM" and the separating character that the reader drops.
constexpr qsizetype kept = 4;

struct Line {
    qsizetype start, end; // end: where its CR LF is, or the end of the body
    QByteArrayView in(QByteArrayView body) const { return body.sliced(start, end - start); }
};

std::optional<Line> descriptionLine(QByteArrayView body)
{
    qsizetype start = 0;
    while (start < body.size()) {
        const qsizetype lineEnd = body.indexOf(crLf, start);
        const qsizetype end = lineEnd < 0 ? body.size() : lineEnd;
        if (description_line::descriptionIn(body.sliced(start, end - start)))
            return Line{start, end};
        start = end + crLf.size();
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
        // The line's end: the next LF after a CR (the one character search is the quick one).
        qsizetype lf = body.indexOf(u'\n', start);
        while (lf > 0 && body[lf - 1] != u'\r')
            lf = body.indexOf(u'\n', lf + 1);
        const qsizetype end = lf < 0 ? body.size() : lf - 1;
        // Whether it is a description line is the rule's to say, from its first characters; a
        // character past ASCII is no part of a mark.
        char head[kept];
        qsizetype n = 0;
        for (; n < kept && start + n < end && body[start + n].unicode() < 0x80; ++n)
            head[n] = char(body[start + n].unicode());
        if (description_line::descriptionIn(QByteArrayView(head, n)))
            return platform::encode8bit(body.sliced(start, end - start));
        start = lf < 0 ? body.size() : lf + 1;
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

Pieces::Pieces(QByteArrayView body, std::optional<QByteArrayView> description, Placement placement)
{
    if (placement == Placement::BodyAsItStands || !description) {
        add(body);
        // Read back as the main window reads it: held to the same length.
        if (const auto line = descriptionLine(body))
            readBack_ = description_line::descriptionIn(line->in(body).first(
                qMin(line->end - line->start, kept + description_line::maxDescriptionLength)));
    } else if (const auto line = placement == Placement::IntoDescriptionLine ? descriptionLine(body) : std::nullopt) {
        const qsizetype head = qMin(kept, line->end - line->start);
        if (head < kept)
            inserted_ = " ";
        inserted_.append(*description);
        add(body.first(line->start + head));
        add(inserted_);
        add(body.sliced(line->end));
        readBack_ = description->toByteArray();
    } else {
        inserted_.reserve(mark.size() + description->size() + crLf.size());
        inserted_.append(mark).append(*description).append(crLf);
        add(inserted_);
        add(body);
        readBack_ = description->toByteArray();
    }
    if (size() > 0 && !endsWithCrLf())
        add(crLf);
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

// Looked for across pieces: a CR may end one and its LF begin the next.
bool Pieces::endsWithCrLf() const
{
    char last[2] = {};
    int found = 0;
    for (size_t i = count_; i-- > 0 && found < 2;) {
        for (qsizetype k = pieces_[i].size(); k-- > 0 && found < 2;)
            last[found++] = pieces_[i][k];
    }
    return found == 2 && last[1] == '\r' && last[0] == '\n';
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
