// SPDX-License-Identifier: GPL-3.0-or-later
#include "saved_text.h"

#include "batch_text/description_line.h"

namespace saved_text {

namespace {

constexpr QByteArrayView crLf("\r\n");
constexpr QByteArrayView mark("REM ");
// "REM" and the separating character that the reader drops.
constexpr qsizetype kept = 4;

struct Line {
    qsizetype start, end; // end: where its CR LF is, or the end of the body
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

Pieces::Pieces(QByteArrayView body, std::optional<QByteArrayView> description)
{
    if (!description) {
        add(body);
    } else if (const auto line = descriptionLine(body)) {
        const qsizetype head = qMin(kept, line->end - line->start);
        if (head < kept)
            inserted_ = " ";
        inserted_.append(*description);
        add(body.first(line->start + head));
        add(inserted_);
        add(body.sliced(line->end));
    } else {
        inserted_.reserve(mark.size() + description->size() + crLf.size());
        inserted_.append(mark).append(*description).append(crLf);
        add(inserted_);
        add(body);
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

QByteArray withDescription(QByteArrayView body, std::optional<QByteArrayView> description)
{
    return Pieces(body, description).joined();
}

} // namespace saved_text
