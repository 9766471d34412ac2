// SPDX-License-Identifier: GPL-3.0-or-later
// The bitmap-only font rebuilt for Qt: one regular and one overstruck bold face for each strike of
// the file, holding the file's glyphs, and none for a file that is no such font.

#include "platform/look/raster_font.h"
#include "font_samples.h"

#include <QFile>
#include <QFont>
#include <QFontDatabase>
#include <QFontInfo>
#include <QFontMetrics>
#include <QGuiApplication>
#include <QScreen>
#include <QTemporaryDir>
#include <QTest>

using namespace platform;
using namespace samples;

namespace {

// Where the glyph of each character differs between two fonts: bitmap, its place or the advance.
QString firstGlyphDifference(const QRawFont &a, const QRawFont &b, const QString &chars)
{
    // Each character is looked up in both fonts on its own, since the same character may have
    // another glyph index in each. Only b is asked whether it has the character, so chars must
    // come from a. The first mismatch ends the scan and is named, as in "U+0041 advance" for the
    // letter A.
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
    // An empty string means that no character differs, which the caller tests with isEmpty().
    return {};
}

// The file's faces at the screen's own size, registered with Qt; how many it took.
int addRasterFont(const QString &fontFile)
{
    return addRasterFaces(rasterFaces(fontFile));
}

} // namespace

// Qt Test runs initTestCase first, and everyStrikeGetsBothWeights depends on the faces it
// registers. The other tests build their faces from a file themselves.
class TestRasterFont : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();

    void regularGlyphsAreTheStrikes_data();
    void regularGlyphsAreTheStrikes();
    void everyStrikeGetsBothWeights_data();
    void everyStrikeGetsBothWeights();
    void enlargedFacesFollowTheStrikes();
    void unusableFilesGiveNoFaces_data();
    void unusableFilesGiveNoFaces();
};

void TestRasterFont::initTestCase()
{
    // A skip here skips the whole class, so no later test has to look for wineFont again.
    if (!QFile::exists(wineFont))
        QSKIP("fonts-wine is not installed");
    // A failure in initTestCase keeps the tests from running, so a screen of another resolution
    // stops here.
    QCOMPARE(qRound(QGuiApplication::primaryScreen()->logicalDotsPerInch()), 96);
    // Three strikes, two weights each.
    QCOMPARE(addRasterFont(wineFont), 6);
}

void TestRasterFont::regularGlyphsAreTheStrikes_data()
{
    // The number indexes both the strikes table and the face lists, so rasterFaces has to return
    // its faces in the order of that table.
    QTest::addColumn<int>("strike");
    QTest::newRow("13 px cell, 11 px em") << 0;
    QTest::newRow("16 px cell, 13 px em") << 1;
    QTest::newRow("20 px cell, 16 px em") << 2;
}

void TestRasterFont::regularGlyphsAreTheStrikes()
{
    QFETCH(int, strike);
    const RasterFaces faces = rasterFaces(wineFont);
    QCOMPARE(faces.regular.size(), 3);
    // One strike goes by two sizes: the original file is opened by cell height, the rebuilt face
    // by em height, 13 and 11 in the first row.
    const QRawFont file(wineFont, strikes[strike].cell);
    const QRawFont face(faces.regular.at(strike), strikes[strike].em);
    // Checked before any measure, because two invalid fonts could agree with each other and prove
    // nothing.
    QVERIFY(file.isValid() && face.isValid());
    QCOMPARE(face.ascent(), file.ascent());
    QCOMPARE(face.descent(), file.descent());

    const QString chars = charactersOf(file);
    // With an empty or very short list the glyph comparison below would pass after comparing next
    // to nothing.
    QVERIFY2(chars.size() > 400, qPrintable(QString::number(chars.size())));
    // This also catches characters the face has beyond those of the file, which
    // firstGlyphDifference cannot see as it walks only chars.
    QCOMPARE(charactersOf(face), chars);
    const QString difference = firstGlyphDifference(file, face, chars);
    QVERIFY2(difference.isEmpty(), qPrintable(difference));
}

void TestRasterFont::everyStrikeGetsBothWeights_data()
{
    regularGlyphsAreTheStrikes_data();
}

void TestRasterFont::everyStrikeGetsBothWeights()
{
    QFETCH(int, strike);
    const Strike &want = strikes[strike];
    const RasterFaces faces = rasterFaces(wineFont);
    QCOMPARE(faces.regular.size(), 3);
    QCOMPARE(faces.bold.size(), 3);

    // Asked for in pixels, which is the em height, as in points.
    for (bool bold : {false, true}) {
        // Asked for by family name, so this goes through Qt's font matching and the faces
        // registered in initTestCase, not through the lists built above.
        QFont f(QStringLiteral("MS Sans Serif"));
        f.setBold(bold);
        f.setPixelSize(want.em);
        // QFontInfo describes the font Qt matched, not the one requested, so a fallback to another
        // size or weight shows here.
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

void TestRasterFont::enlargedFacesFollowTheStrikes()
{
    // Factor by factor, strike by strike; the first three are the faces of factor 1.
    const RasterFaces one = rasterFaces(wineFont);
    const RasterFaces three = rasterFaces(wineFont, 3);
    // Three factors times three strikes, for each weight.
    QCOMPARE(three.regular.size(), 9);
    QCOMPARE(three.bold.size(), 9);
    QCOMPARE(three.regular.mid(0, 3), one.regular);
    QCOMPARE(three.bold.mid(0, 3), one.bold);
    for (int factor = 1; factor <= 3; ++factor) {
        for (int strike = 0; strike < 3; ++strike) {
            // For factor 2 and strike 1, an em of 13, the size is 26 pixels and the face is at
            // index (2 - 1) * 3 + 1 = 4.
            const int px = strikes[strike].em * factor;
            const QRawFont face(three.regular.at((factor - 1) * 3 + strike), px);
            QVERIFY(face.isValid());
            QCOMPARE(face.pixelSize(), px);
            QCOMPARE(qRound(face.ascent()), strikes[strike].ascent * factor);
            QCOMPARE(qRound(face.descent()), strikes[strike].descent * factor);
        }
    }
}

void TestRasterFont::unusableFilesGiveNoFaces_data()
{
    QTest::addColumn<QString>("kind");
    QTest::newRow("missing") << QStringLiteral("missing");
    QTest::newRow("not a font") << QStringLiteral("text");
    QTest::newRow("cut short") << QStringLiteral("truncated");
    QTest::newRow("outlines, which Qt sizes and emboldens itself") << QStringLiteral("scalable");
}

void TestRasterFont::unusableFilesGiveNoFaces()
{
    QFETCH(QString, kind);
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    QString path = dir.filePath(QStringLiteral("font.ttf"));
    // The kind "missing" matches no branch, so path then names a file that was never written.
    if (kind == QLatin1String("text")) {
        // Leaving the block closes the file, which flushes the text before rasterFaces reads it.
        QFile f(path);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write("STARTFONT 2.1\nnot really a font\n");
    } else if (kind == QLatin1String("truncated")) {
        QFile in(wineFont);
        QVERIFY(in.open(QIODevice::ReadOnly));
        QFile f(path);
        QVERIFY(f.open(QIODevice::WriteOnly));
        // An eighth of the real font: its beginning is genuine, but the data it announces ends
        // early.
        f.write(in.read(in.size() / 8));
    } else if (kind == QLatin1String("scalable")) {
        path = QStringLiteral("/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf");
        if (!QFile::exists(path))
            QSKIP("fonts-dejavu-core is not installed");
    }

    // The family may already have styles from initTestCase, so the list is compared before and
    // after instead of being expected empty.
    const QStringList stylesBefore = QFontDatabase::styles(QStringLiteral("MS Sans Serif"));
    const RasterFaces faces = rasterFaces(path);
    QVERIFY(faces.regular.isEmpty());
    QVERIFY(faces.bold.isEmpty());
    QCOMPARE(addRasterFont(path), 0);
    QCOMPARE(QFontDatabase::styles(QStringLiteral("MS Sans Serif")), stylesBefore);
}

QTEST_MAIN(TestRasterFont)
#include "test_raster_font.moc"
