// SPDX-License-Identifier: GPL-3.0-or-later
#include "printing.h"

#include "platform/errors.h"

#include <QFontDatabase>
#include <QFontMetricsF>
#include <QPainter>
#include <QPrinter>
#include <QPrinterInfo>
#include <QRegularExpression>
#include <QStringList>

namespace platform {

namespace {

constexpr int tabStop = 8;
constexpr qreal pointSize = 10;

// One line as it is put on paper: tabs as blanks up to the next stop, control characters as their
// pictures (a NUL byte would end the text in some print paths).
QString shownLine(QStringView line)
{
    QString shown;
    shown.reserve(line.size());
    for (const QChar c : line) {
        if (c == QLatin1Char('\t'))
            shown.append(QString(tabStop - shown.size() % tabStop, QLatin1Char(' ')));
        else if (c.unicode() < 0x20)
            shown.append(QChar(0x2400 + c.unicode()));
        else if (c.unicode() == 0x7F)
            shown.append(QChar(0x2421));
        else
            shown.append(c);
    }
    return shown;
}

} // namespace

void printText(QPrinter &printer, const QString &text)
{
    // Lines end as a batch file's do: CR LF, LF or a lone CR.
    static const QRegularExpression lineEnd(QStringLiteral("\r\n|\r|\n"));
    QStringList lines = text.split(lineEnd);
    // The line end after the last line leaves an empty one; it must not start a page of its own.
    while (!lines.isEmpty() && lines.last().isEmpty())
        lines.removeLast();

    // A CUPS queue that has gone since the Print dialog takes the document without a word and prints
    // nothing; ask for it first.
    if (printer.outputFormat() == QPrinter::NativeFormat
        && QPrinterInfo::printerInfo(printer.printerName()).isNull())
        raise(ERR_PRINTER);
    QPainter painter;
    if (!painter.begin(&printer))
        raise(ERR_PRINTER);
    QFont font = QFontDatabase::systemFont(QFontDatabase::FixedFont);
    font.setPointSizeF(pointSize);
    painter.setFont(font);
    const QFontMetricsF metrics(painter.font(), &printer);
    const QRectF page = printer.pageLayout().paintRectPixels(printer.resolution());
    const qreal lineHeight = metrics.lineSpacing();
    const int columns = qMax(1, int(page.width() / metrics.horizontalAdvance(QLatin1Char('M'))));

    qreal y = 0;
    for (const QString &line : std::as_const(lines)) {
        const QString shown = shownLine(line);
        // A long line goes on below rather than off the edge of the paper.
        for (qsizetype from = 0; from == 0 || from < shown.size(); from += columns) {
            if (y > 0 && y + lineHeight > page.height()) {
                if (!printer.newPage())
                    raise(ERR_PRINTER);
                y = 0;
            }
            painter.drawText(QPointF(0, y + metrics.ascent()), shown.mid(from, columns));
            y += lineHeight;
        }
    }
    if (!painter.end() || printer.printerState() == QPrinter::Error)
        raise(ERR_PRINTER);
}

} // namespace platform
