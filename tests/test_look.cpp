// SPDX-License-Identifier: GPL-3.0-or-later
// The control font as the program asks for it: "MS Sans Serif" in points, regular or bold. Each
// size gets the strike Windows would pick by em height, and bold is the strike overstruck. Checked
// by drawing text in both weights and reading the pixels back, and against the font file's strikes.

#include "platform/look/look.h"
#include "font_samples.h"

#include <QApplication>
#include <QFile>
#include <QFontDatabase>
#include <QFontInfo>
#include <QFontMetrics>
#include <QGlyphRun>
#include <QScreen>
#include <QTest>

#include <algorithm>
#include <chrono>
#include <thread>
#include <utility>
#include <vector>

using namespace platform;
using namespace samples;

namespace {

// Left and right edge (exclusive) of the dark pixels.
std::pair<int, int> inkSpan(const QImage &img)
{
    int left = img.width(), right = 0;
    for (int y = 0; y < img.height(); ++y)
        for (int x = 0; x < img.width(); ++x)
            if (dark(img, x, y)) {
                left = std::min(left, x);
                right = std::max(right, x + 1);
            }
    return {left, right};
}

// The text drawn from a font file without Qt's font matching, at the place render() draws it.
QImage renderRaw(const QString &text, const QRawFont &font, QSize size)
{
    QList<quint32> glyphs = font.glyphIndexesForString(text);
    const QList<QPointF> advances = font.advancesForGlyphIndexes(glyphs);
    QList<QPointF> positions;
    QPointF pen;
    for (const QPointF &advance : advances) {
        positions.append(pen);
        pen += advance;
    }
    QGlyphRun run;
    run.setRawFont(font);
    run.setGlyphIndexes(glyphs);
    run.setPositions(positions);
    QImage img(size, QImage::Format_RGB32);
    img.fill(Qt::white);
    QPainter p(&img);
    p.setPen(Qt::black);
    p.drawGlyphRun(QPointF(2, 2 + font.ascent()), run);
    return img;
}

// What Qt said before the application object existed (with --prepared).
struct EarlyMessages {
    QtMessageHandler handler = nullptr;
    QStringList texts;
} earlyMessages;

void keepEarlyMessage(QtMsgType type, const QMessageLogContext &context, const QString &text)
{
    earlyMessages.texts.append(text);
    earlyMessages.handler(type, context, text);
}

} // namespace

class TestLook : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();

    void loadingLeavesTheMainThreadAlone();

    void strikeForSize_data();
    void strikeForSize();
    void bothWeightsAreChosen_data();
    void bothWeightsAreChosen();
    void boldStrokesAreTwoPixels_data();
    void boldStrokesAreTwoPixels();
    void boldIsOnePixelWiderPerGlyph_data();
    void boldIsOnePixelWiderPerGlyph();
    void eachGlyphIsOverstruck_data();
    void eachGlyphIsOverstruck();
    void regularTextIsTheStrikeAsDrawn_data();
    void regularTextIsTheStrikeAsDrawn();
};

void TestLook::initTestCase()
{
    if (!QFile::exists(wineFont))
        QSKIP("fonts-wine is not installed");
    QCOMPARE(qRound(QGuiApplication::primaryScreen()->logicalDotsPerInch()), 96);
    applyClassicLook(*qApp);
    awaitClassicLook();
}

// The font's thread reads files through Qt before the application object exists; Qt must still
// take the program's own thread for its main thread.
void TestLook::loadingLeavesTheMainThreadAlone()
{
    for (const QString &text : std::as_const(earlyMessages.texts))
        QVERIFY2(!text.contains(QLatin1String("main() thread")), qPrintable(text));
    QCOMPARE(QCoreApplication::instance()->thread(), QThread::currentThread());
}

void TestLook::strikeForSize_data()
{
    QTest::addColumn<double>("points");
    QTest::addColumn<int>("strike");
    // At 96 dpi a point is 4/3 pixel; the strike is the one whose em height is nearest.
    QTest::newRow("8.25 pt, the controls: 11 px") << 8.25 << 0;
    QTest::newRow("9.75 pt, heading and path: 13 px") << 9.75 << 1;
    QTest::newRow("12 pt: 16 px") << 12.0 << 2;
    QTest::newRow("6 pt, below the smallest: 8 px") << 6.0 << 0;
    QTest::newRow("8 pt: 10.7 px") << 8.0 << 0;
    QTest::newRow("10 pt: 13.3 px") << 10.0 << 1;
    QTest::newRow("11 pt: 14.7 px") << 11.0 << 2;
    QTest::newRow("24 pt, above the largest: 32 px") << 24.0 << 2;
}

void TestLook::strikeForSize()
{
    QFETCH(double, points);
    QFETCH(int, strike);
    const Strike &want = strikes[strike];
    for (bool bold : {false, true}) {
        const QFont f = controlFont(points, bold);
        const QFontInfo info(f);
        const QString weight = bold ? QStringLiteral("bold") : QStringLiteral("regular");
        QVERIFY2(info.family() == QStringLiteral("MS Sans Serif"), qPrintable(info.family()));
        QVERIFY2(info.bold() == bold, qPrintable(weight));
        QVERIFY2(info.pixelSize() == want.em,
                 qPrintable(QStringLiteral("%1: %2 px").arg(weight).arg(info.pixelSize())));
        // Both weights of a size stand on one baseline in one line height: the strike's cell.
        const QFontMetrics fm(f);
        QVERIFY2(fm.ascent() == want.ascent && fm.descent() == want.descent,
                 qPrintable(QStringLiteral("%1: ascent %2, descent %3")
                                .arg(weight)
                                .arg(fm.ascent())
                                .arg(fm.descent())));
        QCOMPARE(fm.height(), want.cell);
    }
}

void TestLook::bothWeightsAreChosen_data()
{
    QTest::addColumn<double>("points");
    QTest::newRow("8.25 pt") << 8.25;
    QTest::newRow("9.75 pt") << 9.75;
    QTest::newRow("12 pt") << 12.0;
}

void TestLook::bothWeightsAreChosen()
{
    QFETCH(double, points);
    const QStringList styles = QFontDatabase::styles(QStringLiteral("MS Sans Serif"));
    QCOMPARE(styles, QStringList({QStringLiteral("Regular"), QStringLiteral("Bold")}));

    const QFontInfo bold(controlFont(points, true));
    QCOMPARE(bold.family(), QStringLiteral("MS Sans Serif"));
    QVERIFY(bold.bold());
    QCOMPARE(bold.styleName(), QStringLiteral("Bold"));

    const QFontInfo regular(controlFont(points, false));
    QCOMPARE(regular.family(), QStringLiteral("MS Sans Serif"));
    QVERIFY(!regular.bold());
    QCOMPARE(regular.weight(), int(QFont::Normal));
    QCOMPARE(regular.styleName(), QStringLiteral("Regular"));

    const QFontMetrics b(controlFont(points, true)), r(controlFont(points, false));
    QCOMPARE(b.ascent(), r.ascent());
    QCOMPARE(b.descent(), r.descent());
}
void TestLook::boldStrokesAreTwoPixels_data()
{
    bothWeightsAreChosen_data();
}

void TestLook::boldStrokesAreTwoPixels()
{
    QFETCH(double, points);
    const QMap<int, int> regular = runLengths(render(word, controlFont(points, false)));
    const QMap<int, int> bold = runLengths(render(word, controlFont(points, true)));

    // Upright stems are one pixel in the regular face: most of its runs.
    QVERIFY2(regular.value(1) > regular.value(2),
             qPrintable(QStringLiteral("regular runs of 1: %1, of 2: %2")
                            .arg(regular.value(1))
                            .arg(regular.value(2))));
    // Overstruck, no run can stay one pixel, and the one-pixel stems become two.
    QCOMPARE(bold.value(1), 0);
    QVERIFY2(bold.value(2) >= regular.value(1) / 2,
             qPrintable(QStringLiteral("bold runs of 2: %1").arg(bold.value(2))));
}

void TestLook::boldIsOnePixelWiderPerGlyph_data()
{
    bothWeightsAreChosen_data();
}

void TestLook::boldIsOnePixelWiderPerGlyph()
{
    QFETCH(double, points);
    const QFont boldFont = controlFont(points, true), regularFont = controlFont(points, false);
    QCOMPARE(QFontMetrics(boldFont).horizontalAdvance(word),
             QFontMetrics(regularFont).horizontalAdvance(word) + word.size());

    // The ink starts where it did and ends one pixel further right for every glyph drawn.
    const auto [boldLeft, boldRight] = inkSpan(render(word, boldFont));
    const auto [regularLeft, regularRight] = inkSpan(render(word, regularFont));
    QCOMPARE(boldLeft, regularLeft);
    QCOMPARE(boldRight, regularRight + int(word.size()));
}

void TestLook::eachGlyphIsOverstruck_data()
{
    QTest::addColumn<double>("points");
    QTest::addColumn<QString>("glyphs");
    // Every character of the file that text shows: ASCII, Windows-1252 above 0x7F, Cyrillic,
    // Greek, signs. Controls have glyphs in the file, but text gives them no width.
    QString glyphs;
    for (QChar c : charactersOf(QRawFont(wineFont, strikes[0].cell)))
        if (c.isPrint())
            glyphs += c;
    QTest::newRow("8.25 pt") << 8.25 << glyphs;
    QTest::newRow("9.75 pt") << 9.75 << glyphs;
    QTest::newRow("12 pt") << 12.0 << glyphs;
}

void TestLook::eachGlyphIsOverstruck()
{
    QFETCH(double, points);
    QFETCH(QString, glyphs);
    const QFont boldFont = controlFont(points, true), regularFont = controlFont(points, false);
    for (QChar c : glyphs) {
        const QString glyph(c);
        QVERIFY2(QFontMetrics(boldFont).inFont(c), qPrintable(glyph));
        if (c == QChar(0x2026)) {
            // Overstruck, its dots would run into one bar: it is three bold full stops instead.
            const QString stops = QStringLiteral("...");
            QCOMPARE(QFontMetrics(boldFont).horizontalAdvance(glyph),
                     QFontMetrics(boldFont).horizontalAdvance(stops));
            const QSize size(QFontMetrics(boldFont).horizontalAdvance(stops) + 8,
                             QFontMetrics(boldFont).height() + 4);
            QCOMPARE(render(glyph, boldFont, size), render(stops, boldFont, size));
            continue;
        }
        QCOMPARE(QFontMetrics(boldFont).horizontalAdvance(glyph),
                 QFontMetrics(regularFont).horizontalAdvance(glyph) + 1);

        const QSize size(QFontMetrics(boldFont).horizontalAdvance(glyph) + 8,
                         QFontMetrics(boldFont).height() + 4);
        const QImage bold = render(glyph, boldFont, size);
        const QImage regular = render(glyph, regularFont, size);
        for (int y = 0; y < size.height(); ++y)
            for (int x = 0; x < size.width(); ++x)
                if (dark(bold, x, y) != (dark(regular, x, y) || dark(regular, x - 1, y)))
                    QFAIL(qPrintable(QStringLiteral("U+%1 differs at (%2, %3)")
                                         .arg(c.unicode(), 4, 16, QLatin1Char('0'))
                                         .arg(x)
                                         .arg(y)));
    }
}

void TestLook::regularTextIsTheStrikeAsDrawn_data()
{
    QTest::addColumn<double>("points");
    QTest::addColumn<int>("strike");
    QTest::newRow("8.25 pt") << 8.25 << 0;
    QTest::newRow("9.75 pt") << 9.75 << 1;
    QTest::newRow("12 pt") << 12.0 << 2;
}

void TestLook::regularTextIsTheStrikeAsDrawn()
{
    QFETCH(double, points);
    QFETCH(int, strike);
    // The file's strike, as Qt draws it when asked for its full cell height.
    const QRawFont file(wineFont, strikes[strike].cell);
    QVERIFY(file.isValid());
    QCOMPARE(qRound(file.ascent() + file.descent()), strikes[strike].cell);

    const QString text = word + QStringLiteral(" \u00C9t\u00E9 gjpq");
    const QImage expected = renderRaw(text, file, render(text, controlFont(points, false)).size());
    const QImage drawn = render(text, controlFont(points, false), expected.size());
    QVERIFY2(!runLengths(expected).isEmpty(), "nothing drawn");
    QCOMPARE(drawn, expected);
}

// With --prepared the font is loaded as the program loads it: on a thread of its own, begun before
// the application object exists. Every case must hold either way.
int main(int argc, char *argv[])
{
    std::vector<char *> args(argv, argv + argc);
    if (args.size() > 1 && qstrcmp(args[1], "--prepared") == 0) {
        args.erase(args.begin() + 1);
        earlyMessages.handler = qInstallMessageHandler(keepEarlyMessage);
        platform::prepareClassicLook();
        // The reading thread well ahead of the application object, as behind a slow display.
        std::this_thread::sleep_for(std::chrono::milliseconds(1500));
    }
    int count = int(args.size());
    QApplication app(count, args.data());
    if (earlyMessages.handler)
        qInstallMessageHandler(earlyMessages.handler);
    TestLook test;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&test, count, args.data());
}
#include "test_look.moc"
