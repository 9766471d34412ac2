#include "saved_text.h"

#include "main_window/description_line.h"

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

QByteArray withDescription(QByteArrayView body, std::optional<QByteArrayView> description)
{
    QByteArray out;
    out.reserve(body.size() + (description ? description->size() : 0) + kept + crLf.size());
    if (!description) {
        out = body.toByteArray();
    } else if (const auto line = descriptionLine(body)) {
        const QByteArrayView head = body.sliced(line->start, qMin(kept, line->end - line->start));
        out.append(body.first(line->start)).append(head);
        if (head.size() < kept)
            out.append(' ');
        out.append(*description).append(body.sliced(line->end));
    } else {
        out.append(mark).append(*description).append(crLf).append(body);
    }
    if (!out.isEmpty() && !out.endsWith(crLf))
        out.append(crLf);
    return out;
}

} // namespace saved_text
