// The control font: "MS Sans Serif" is bitmap-only, so each of its strikes is handed to Qt as a
// regular and an overstruck bold face, sized by em height as Windows sizes raster fonts. Checked by
// drawing text in both weights and reading the pixels back, and against the font file's own glyphs.

#include "platform/look/look.h"
#include "platform/look/raster_font.h"

#include <QApplication>
#include <QFile>
#include <QFontDatabase>
#include <QFontInfo>
#include <QFontMetrics>
#include <QGlyphRun>
#include <QImage>
#include <QMap>
#include <QPainter>
#include <QRawFont>
#include <QTemporaryDir>
#include <QTest>

#include <algorithm>
#include <utility>

using namespace platform;

namespace {

const QString wineFont = QStringLiteral("/usr/share/wine/fonts/ms_sans_serif.ttf");
const QString word = QStringLiteral("Batch Files");

QImage render(const QString &text, const QFont &font, QSize size = {})
{
    const QFontMetrics fm(font);
    if (size.isEmpty())
        size = QSize(fm.horizontalAdvance(text) + 8, fm.height() + 4);
    QImage img(size, QImage::Format_RGB32);
    img.fill(Qt::white);
    QPainter p(&img);
    p.setFont(font);
    p.setPen(Qt::black);
    p.drawText(2, 2 + fm.ascent(), text);
    return img;
}

bool dark(const QImage &img, int x, int y)
{
    return x >= 0 && x < img.width() && qGray(img.pixel(x, y)) < 128;
}

// How many horizontal runs of dark pixels there are of each length.
QMap<int, int> runLengths(const QImage &img)
{
    QMap<int, int> runs;
    for (int y = 0; y < img.height(); ++y) {
        int run = 0;
        for (int x = 0; x <= img.width(); ++x) {
            if (x < img.width() && dark(img, x, y)) {
                ++run;
            } else if (run > 0) {
                ++runs[run];
                run = 0;
            }
        }
    }
    return runs;
}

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

// The strikes of the font file, as FreeType reports them: full cell height, ascent, descent.
// Windows goes by the em height, the cell less the room for accents above the capitals: 2, 3 and 4
// pixels here.
struct Strike {
    int cell, em, ascent, descent;
};
const Strike strikes[] = {{13, 11, 11, 2}, {16, 13, 13, 3}, {20, 16, 16, 4}};

// Every character of a font that QChar can hold, but for the private use area, which no code page
// maps to and the faces leave out.
QString charactersOf(const QRawFont &font)
{
    QString chars;
    for (uint code = 0x20; code <= 0xFFFF; ++code)
        if (!QChar::isSurrogate(code) && QChar::category(code) != QChar::Other_PrivateUse
            && font.supportsCharacter(code))
            chars += QChar(char16_t(code));
    return chars;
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

// Where the glyph of each character differs between two fonts: bitmap, its place or the advance.
QString firstGlyphDifference(const QRawFont &a, const QRawFont &b, const QString &chars)
{
    for (QChar c : chars) {
        const QString code = QStringLiteral("U+%1").arg(c.unicode(), 4, 16, QLatin1Char('0'));
        if (!b.supportsCharacter(c))
            return code + QStringLiteral(" missing");
        const quint32 ga = a.glyphIndexesForString(QString(c)).value(0);
        const quint32 gb = b.glyphIndexesForString(QString(c)).value(0);
        if (a.advancesForGlyphIndexes({ga}) != b.advancesForGlyphIndexes({gb}))
            return code + QStringLiteral(" advance");
        if (a.boundingRect(ga) != b.boundingRect(gb))
            return code + QStringLiteral(" place");
        if (a.alphaMapForGlyph(ga, QRawFont::PixelAntialiasing)
            != b.alphaMapForGlyph(gb, QRawFont::PixelAntialiasing))
            return code + QStringLiteral(" bitmap");
    }
    return {};
}

} // namespace

class TestFonts : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();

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
    void regularGlyphsAreTheStrikes_data();
    void regularGlyphsAreTheStrikes();
    void everyStrikeGetsBothWeights_data();
    void everyStrikeGetsBothWeights();
    void unusableFilesGiveNoFaces_data();
    void unusableFilesGiveNoFaces();
};

void TestFonts::initTestCase()
{
    if (!QFile::exists(wineFont))
        QSKIP("fonts-wine is not installed");
    QCOMPARE(qRound(QGuiApplication::primaryScreen()->logicalDotsPerInch()), 96);
    applyClassicLook(*qApp);
}

void TestFonts::strikeForSize_data()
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

void TestFonts::strikeForSize()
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

void TestFonts::bothWeightsAreChosen_data()
{
    QTest::addColumn<double>("points");
    QTest::newRow("8.25 pt") << 8.25;
    QTest::newRow("9.75 pt") << 9.75;
    QTest::newRow("12 pt") << 12.0;
}

void TestFonts::bothWeightsAreChosen()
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
void TestFonts::boldStrokesAreTwoPixels_data()
{
    bothWeightsAreChosen_data();
}

void TestFonts::boldStrokesAreTwoPixels()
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

void TestFonts::boldIsOnePixelWiderPerGlyph_data()
{
    bothWeightsAreChosen_data();
}

void TestFonts::boldIsOnePixelWiderPerGlyph()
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

void TestFonts::eachGlyphIsOverstruck_data()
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

void TestFonts::eachGlyphIsOverstruck()
{
    QFETCH(double, points);
    QFETCH(QString, glyphs);
    const QFont boldFont = controlFont(points, true), regularFont = controlFont(points, false);
    for (QChar c : glyphs) {
        const QString glyph(c);
        QVERIFY2(QFontMetrics(boldFont).inFont(c), qPrintable(glyph));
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

void TestFonts::regularTextIsTheStrikeAsDrawn_data()
{
    QTest::addColumn<double>("points");
    QTest::addColumn<int>("strike");
    QTest::newRow("8.25 pt") << 8.25 << 0;
    QTest::newRow("9.75 pt") << 9.75 << 1;
    QTest::newRow("12 pt") << 12.0 << 2;
}

void TestFonts::regularTextIsTheStrikeAsDrawn()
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

void TestFonts::regularGlyphsAreTheStrikes_data()
{
    QTest::addColumn<int>("strike");
    QTest::newRow("13 px cell, 11 px em") << 0;
    QTest::newRow("16 px cell, 13 px em") << 1;
    QTest::newRow("20 px cell, 16 px em") << 2;
}

void TestFonts::regularGlyphsAreTheStrikes()
{
    QFETCH(int, strike);
    const RasterFaces faces = rasterFaces(wineFont);
    QCOMPARE(faces.regular.size(), 3);
    const QRawFont file(wineFont, strikes[strike].cell);
    const QRawFont face(faces.regular.at(strike), strikes[strike].em);
    QVERIFY(file.isValid() && face.isValid());
    QCOMPARE(face.ascent(), file.ascent());
    QCOMPARE(face.descent(), file.descent());

    const QString chars = charactersOf(file);
    QVERIFY2(chars.size() > 400, qPrintable(QString::number(chars.size())));
    QCOMPARE(charactersOf(face), chars);
    const QString difference = firstGlyphDifference(file, face, chars);
    QVERIFY2(difference.isEmpty(), qPrintable(difference));
}

void TestFonts::everyStrikeGetsBothWeights_data()
{
    regularGlyphsAreTheStrikes_data();
}

void TestFonts::everyStrikeGetsBothWeights()
{
    QFETCH(int, strike);
    const Strike &want = strikes[strike];
    const RasterFaces faces = rasterFaces(wineFont);
    QCOMPARE(faces.regular.size(), 3);
    QCOMPARE(faces.bold.size(), 3);

    // Asked for in pixels, which is the em height, as in points.
    for (bool bold : {false, true}) {
        QFont f = controlFont(8.25, bold);
        f.setPixelSize(want.em);
        const QFontInfo info(f);
        QCOMPARE(info.bold(), bold);
        QCOMPARE(info.pixelSize(), want.em);
        const QFontMetrics fm(f);
        QCOMPARE(fm.ascent(), want.ascent);
        QCOMPARE(fm.descent(), want.descent);
        // Regular stems are one pixel, overstruck ones never.
        QCOMPARE(runLengths(render(word, f)).value(1) > 0, !bold);
    }
}

void TestFonts::unusableFilesGiveNoFaces_data()
{
    QTest::addColumn<QString>("kind");
    QTest::newRow("missing") << QStringLiteral("missing");
    QTest::newRow("not a font") << QStringLiteral("text");
    QTest::newRow("cut short") << QStringLiteral("truncated");
    QTest::newRow("outlines, which Qt sizes and emboldens itself") << QStringLiteral("scalable");
}

void TestFonts::unusableFilesGiveNoFaces()
{
    QFETCH(QString, kind);
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    QString path = dir.filePath(QStringLiteral("font.ttf"));
    if (kind == QLatin1String("text")) {
        QFile f(path);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write("STARTFONT 2.1\nnot really a font\n");
    } else if (kind == QLatin1String("truncated")) {
        QFile in(wineFont);
        QVERIFY(in.open(QIODevice::ReadOnly));
        QFile f(path);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(in.read(in.size() / 8));
    } else if (kind == QLatin1String("scalable")) {
        path = QStringLiteral("/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf");
        if (!QFile::exists(path))
            QSKIP("fonts-dejavu-core is not installed");
    }

    const QStringList stylesBefore = QFontDatabase::styles(QStringLiteral("MS Sans Serif"));
    const RasterFaces faces = rasterFaces(path);
    QVERIFY(faces.regular.isEmpty());
    QVERIFY(faces.bold.isEmpty());
    QCOMPARE(addRasterFont(path), 0);
    QCOMPARE(QFontDatabase::styles(QStringLiteral("MS Sans Serif")), stylesBefore);
}

QTEST_MAIN(TestFonts)
#include "test_fonts.moc"
