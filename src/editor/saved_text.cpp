// SPDX-License-Identifier: GPL-3.0-or-later
#include "saved_text.h"

#include "main_window/description_line.h"

namespace saved_text {

namespace {

constexpr QByteArrayView crLf("\r\n");
constexpr QByteArrayView mark("REM ");
// "REM" and the separating character that the reader drops.
constexpr qsizetype kept = 4;

// Byte offsets into the body; the line break lies outside the range, so replacing the text keeps
// it.
struct Line {
    qsizetype start, end; // end: where its CR LF is, or the end of the body
};

// The first line that descriptionIn accepts wins. A last line without CR LF ends at the body's
// size, and the step past it ends the loop. An empty body gives nullopt.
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

// With nullopt the description stays as it is, but a missing final CR LF is still added, except to
// an empty body.
QByteArray withDescription(QByteArray body, std::optional<QByteArrayView> description)
{
    if (description) {
        if (const auto line = descriptionLine(body)) {
            // "REM Old" keeps 4 bytes and has 3 replaced. A bare "REM" has only 3 to keep, so the
            // new text brings its own blank: "REM" + " New".
            const qsizetype head = qMin(kept, line->end - line->start);
            const QByteArray text = head < kept ? ' ' + description->toByteArray() : description->toByteArray();
            body.replace(line->start + head, line->end - line->start - head, text);
        } else {
            QByteArray header;
            header.reserve(mark.size() + description->size() + crLf.size());
            header.append(mark).append(*description).append(crLf);
            body.prepend(header);
        }
    }
    if (!body.isEmpty() && !body.endsWith(crLf))
        body.append(crLf);
    return body;
}

} // namespace saved_text
