// The bold control font: "MS Sans Serif" is bitmap-only, so its bold is made at start by
// overstriking each strike. Checked by drawing text in both weights and reading the pixels back.

#include "platform/bold_bitmap_font.h"
#include "platform/look.h"

#include <QApplication>
#include <QFile>
#include <QFontDatabase>
#include <QFontInfo>
#include <QFontMetrics>
#include <QImage>
#include <QMap>
#include <QPainter>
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

} // namespace

class TestFonts : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();

    void boldFaceIsChosen_data();
    void boldFaceIsChosen();
    void boldStrokesAreTwoPixels_data();
    void boldStrokesAreTwoPixels();
    void boldIsOnePixelWiderPerGlyph_data();
    void boldIsOnePixelWiderPerGlyph();
    void eachGlyphIsOverstruck_data();
    void eachGlyphIsOverstruck();
    void regularIsUnchanged_data();
    void regularIsUnchanged();
    void everyStrikeGetsABold_data();
    void everyStrikeGetsABold();
    void unusableFilesGiveNoFaces_data();
    void unusableFilesGiveNoFaces();

private:
    QMap<double, QImage> regularBefore_;
};

void TestFonts::initTestCase()
{
    if (!QFile::exists(wineFont))
        QSKIP("fonts-wine is not installed");
    QCOMPARE(qRound(QGuiApplication::primaryScreen()->logicalDotsPerInch()), 96);

    // The regular face alone first, as Qt had it before the bold was added.
    QVERIFY(QFontDatabase::addApplicationFont(wineFont) >= 0);
    for (double points : {8.25, 9.75})
        regularBefore_[points] = render(word, controlFont(points, false));

    applyClassicLook(*qApp);
}

void TestFonts::boldFaceIsChosen_data()
{
    QTest::addColumn<double>("points");
    QTest::newRow("8.25 pt") << 8.25;
    QTest::newRow("9.75 pt") << 9.75;
}

void TestFonts::boldFaceIsChosen()
{
    QFETCH(double, points);
    const QStringList styles = QFontDatabase::styles(QStringLiteral("MS Sans Serif"));
    QVERIFY2(styles.contains(QStringLiteral("Bold")), qPrintable(styles.join(u',')));

    const QFontInfo bold(controlFont(points, true));
    QCOMPARE(bold.family(), QStringLiteral("MS Sans Serif"));
    QVERIFY(bold.bold());
    QCOMPARE(bold.styleName(), QStringLiteral("Bold"));

    const QFontInfo regular(controlFont(points, false));
    QCOMPARE(regular.family(), QStringLiteral("MS Sans Serif"));
    QVERIFY(!regular.bold());
    QCOMPARE(regular.styleName(), QStringLiteral("Medium"));

    // Same strike, so captions keep their height and baseline in either weight.
    const QFontMetrics b(controlFont(points, true)), r(controlFont(points, false));
    QCOMPARE(b.ascent(), r.ascent());
    QCOMPARE(b.descent(), r.descent());
}

void TestFonts::boldStrokesAreTwoPixels_data()
{
    boldFaceIsChosen_data();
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
    boldFaceIsChosen_data();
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
    // ASCII, the Windows-1252 letters and signs above 0x7F, and the font's Cyrillic and Greek.
    const QString glyphs = QStringLiteral("BaWmil1|&@ \u00E9\u00DF\u00C4\u20AC\u2122\u0416\u03A9");
    QTest::newRow("8.25 pt") << 8.25 << glyphs;
    QTest::newRow("9.75 pt") << 9.75 << glyphs;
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

void TestFonts::regularIsUnchanged_data()
{
    boldFaceIsChosen_data();
}

void TestFonts::regularIsUnchanged()
{
    QFETCH(double, points);
    QCOMPARE(render(word, controlFont(points, false)), regularBefore_.value(points));
}

void TestFonts::everyStrikeGetsABold_data()
{
    QTest::addColumn<int>("pixels");
    QTest::addColumn<int>("ascent");
    QTest::addColumn<int>("descent");
    // The strikes of the font file, as FreeType reports them.
    QTest::newRow("13 px") << 13 << 11 << 2;
    QTest::newRow("16 px") << 16 << 13 << 3;
    QTest::newRow("20 px") << 20 << 16 << 4;
}

void TestFonts::everyStrikeGetsABold()
{
    QFETCH(int, pixels);
    QFETCH(int, ascent);
    QFETCH(int, descent);
    QCOMPARE(overstruckBoldFaces(wineFont).size(), 3);

    QFont f = controlFont();
    f.setPixelSize(pixels);
    const QFontInfo info(f);
    QVERIFY(info.bold());
    QCOMPARE(info.pixelSize(), pixels);
    const QFontMetrics fm(f);
    QCOMPARE(fm.ascent(), ascent);
    QCOMPARE(fm.descent(), descent);
    QCOMPARE(runLengths(render(word, f)).value(1), 0);
}

void TestFonts::unusableFilesGiveNoFaces_data()
{
    QTest::addColumn<QString>("kind");
    QTest::newRow("missing") << QStringLiteral("missing");
    QTest::newRow("not a font") << QStringLiteral("text");
    QTest::newRow("cut short") << QStringLiteral("truncated");
    QTest::newRow("outlines, which Qt emboldens itself") << QStringLiteral("scalable");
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
    QVERIFY(overstruckBoldFaces(path).isEmpty());
    QCOMPARE(addOverstruckBoldFont(path), 0);
    QCOMPARE(QFontDatabase::styles(QStringLiteral("MS Sans Serif")), stylesBefore);
}

QTEST_MAIN(TestFonts)
#include "test_fonts.moc"
