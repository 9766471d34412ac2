// SPDX-License-Identifier: GPL-3.0-or-later
// What one bitmap strike becomes: the characters it keeps, its em height, and its two faces, read
// back through FreeType from a small strike made by hand.

#include "platform/look/strike_faces.h"
#include "pcf_reader.h"

#include <QTest>

using namespace platform;

namespace {

// Builds small bitmap strikes by hand, turns them into faces with strikeFaces and reads the
// results back with PcfReader. Glyphs are drawn as rows of text, "#" for ink and "." for blank;
// strikeOf packs them into a RasterStrike, and the tests compare rows, metrics and font properties
// of the regular and the bold face. Most tests share handGlyphs in a cell of 5 + 1 rows, so the
// expected numbers all follow from those four glyphs. Each reader is checked with isValid before
// anything is asked of it.
struct HandGlyph {
    std::uint16_t code;
    // In order: left edge, right edge, advance, rows above the baseline, rows below it. They must
    // agree with the rows drawn: 'i' with {1, 2, 3, 2, 0} is 2 - 1 = 1 pixel wide and 2 + 0 = 2
    // rows high.
    PcfMetrics metrics;
    QStringList rows;
};

RasterStrike strikeOf(int ascent, int descent, const QList<HandGlyph> &glyphs,
                      const std::string &foundry = "KST")
{
    RasterStrike strike{"Tiny", foundry, ascent, descent, {}, {}};
    for (const HandGlyph &g : glyphs) {
        const std::string bits = packedRows(g.rows);
        // The code is tied to the index its glyph is about to get, which is the number of glyphs
        // so far. This has to come before the add below, or each code would point one glyph too
        // far.
        strike.codes.push_back({g.code, std::uint16_t(strike.glyphs.metrics.size())});
        strike.glyphs.add(g.metrics, reinterpret_cast<const unsigned char *>(bits.data()),
                          bits.size());
    }
    return strike;
}

// A glyph of `ascent` rows of one pixel.
HandGlyph stem(std::uint16_t code, int ascent)
{
    // One pixel wide with an advance of 2; the list repeats "#" once for each row, so drawing and
    // metrics agree for any ascent.
    return {code, {0, 1, 2, std::int16_t(ascent), 0}, QStringList(ascent, QStringLiteral("#"))};
}

// Capitals four rows high in a five-row ascent: one row of internal leading.
// clang-format off
const QList<HandGlyph> handGlyphs = {
    {'A', {0, 3, 4, 4, 0}, {".#.", "#.#", "###", "#.#"}},
    {'W', {0, 8, 9, 1, 0}, {"#......#"}},
    {'i', {1, 2, 3, 2, 0}, {"#", "#"}},
    {' ', {0, 0, 3, 0, 0}, {}},
};
// clang-format on

} // namespace

class TestStrikeFaces : public QObject {
    Q_OBJECT

private slots:
    void carriesCharacter_data();
    void carriesCharacter();
    void emHeight_data();
    void emHeight();
    void glyphsOfBothWeights_data();
    void glyphsOfBothWeights();
    void properties_data();
    void properties();
    void defaultCharacter_data();
    void defaultCharacter();
    void enlargedFaces_data();
    void enlargedFaces();
    void boldEllipsisKeepsItsDots_data();
    void boldEllipsisKeepsItsDots();
};

void TestStrikeFaces::carriesCharacter_data()
{
    QTest::addColumn<uint>("code");
    QTest::addColumn<bool>("carried");
    QTest::newRow("ASCII") << uint('A') << true;
    // The private use area runs from U+E000 to U+F8FF; the rows try the last code inside and the
    // first outside at both ends.
    QTest::newRow("just below the private use area") << 0xDFFFu << true;
    QTest::newRow("first of the private use area") << 0xE000u << false;
    QTest::newRow("last of the private use area") << 0xF8FFu << false;
    QTest::newRow("just above the private use area") << 0xF900u << true;
    QTest::newRow("last of two bytes") << 0xFFFFu << true;
    // Codes are stored in 16 bits, so 0x10000 would wrap round to 0.
    QTest::newRow("past two bytes") << 0x10000u << false;
}

void TestStrikeFaces::carriesCharacter()
{
    QFETCH(uint, code);
    QFETCH(bool, carried);
    QCOMPARE(platform::carriesCharacter(code), carried);
}

void TestStrikeFaces::emHeight_data()
{
    QTest::addColumn<QList<HandGlyph>>("glyphs");
    // The em height is the cell less the empty rows above the tallest capital. With a capital of 9
    // rows that is 13 - (11 - 9) = 11.
    QTest::addColumn<int>("em");
    // A cell of 11 + 2 rows.
    QTest::newRow("room for accents above the capitals")
        << QList<HandGlyph>{stem('A', 9), stem('a', 7)} << 11;
    // Z with 10 rows decides: 13 - (11 - 10) = 12. Going by A alone would give 10.
    QTest::newRow("the tallest capital counts")
        << QList<HandGlyph>{stem('A', 8), stem('Z', 10)} << 12;
    // 0xC9 is a capital E with an acute accent. Its 11 rows fill the ascent, and counting it would
    // give 13.
    QTest::newRow("only the plain capitals count")
        << QList<HandGlyph>{stem('A', 9), stem(0xC9, 11)} << 11;
    // Neither small letters nor digits stand in for capitals, though the digit here is as high as
    // the A above.
    QTest::newRow("no capitals: the full cell")
        << QList<HandGlyph>{stem('a', 7), stem('1', 9)} << 13;
    // The formula would give 13 - (11 - 12) = 14, more than the cell itself, so the full cell is
    // the upper limit.
    QTest::newRow("capitals above the ascent: the full cell")
        << QList<HandGlyph>{stem('M', 12)} << 13;
}

void TestStrikeFaces::emHeight()
{
    QFETCH(QList<HandGlyph>, glyphs);
    QFETCH(int, em);
    const RasterStrike strike = strikeOf(11, 2, glyphs);
    QCOMPARE(platform::emHeight(strike), em);
    // The same value must arrive in the finished face, where PIXEL_SIZE carries the em height and
    // not the height of the cell.
    const PcfReader regular(strikeFaces(strike).regular);
    QVERIFY(regular.isValid());
    QCOMPARE(regular.number("PIXEL_SIZE"), em);
}

void TestStrikeFaces::glyphsOfBothWeights_data()
{
    QTest::addColumn<uint>("code");
    QTest::addColumn<int>("left");
    QTest::addColumn<int>("advance");
    QTest::addColumn<QStringList>("regular");
    QTest::addColumn<QStringList>("bold");

    // Overstruck, each pixel also inks its right-hand neighbour, one pixel past the bitmap.
    QTest::newRow("A") << uint('A') << 0 << 4 << handGlyphs[0].rows
                       << QStringList{".##.", "####", "####", "####"};
    // The regular row fills its 8 bits exactly, so the ninth pixel of the bold one has to be
    // carried into a second byte.
    QTest::newRow("ink into the next byte")
        << uint('W') << 0 << 9 << handGlyphs[1].rows << QStringList{"##.....##"};
    // Bold grows to the right only: the left edge stays at 1 while the width goes from 1 to 2.
    QTest::newRow("bearing kept") << uint('i') << 1 << 3 << handGlyphs[2].rows
                                  << QStringList{"##", "##"};
    // A blank gains no ink in bold, but its advance still grows by one as checked below.
    QTest::newRow("no ink") << uint(' ') << 0 << 3 << QStringList{} << QStringList{};
}

void TestStrikeFaces::glyphsOfBothWeights()
{
    QFETCH(uint, code);
    QFETCH(int, left);
    QFETCH(int, advance);
    QFETCH(QStringList, regular);
    QFETCH(QStringList, bold);

    const StrikeFaces faces = strikeFaces(strikeOf(5, 1, handGlyphs));
    const PcfReader regularFace(faces.regular), boldFace(faces.bold);
    QVERIFY(regularFace.isValid() && boldFace.isValid());
    const std::optional<PcfReader::Glyph> plain = regularFace.glyph(code),
                                          overstruck = boldFace.glyph(code);
    // Both lookups must have found a glyph before the optionals are dereferenced.
    QVERIFY(plain && overstruck);
    QCOMPARE(plain->rows, regular);
    QCOMPARE(overstruck->rows, bold);
    QCOMPARE(plain->left, left);
    QCOMPARE(overstruck->left, left);
    QCOMPARE(plain->advance, advance);
    // The extra column of ink gets a column of its own, so bold letters keep the gaps they have in
    // the regular face.
    QCOMPARE(overstruck->advance, advance + 1);
    QCOMPARE(overstruck->top, plain->top);
}

void TestStrikeFaces::properties_data()
{
    QTest::addColumn<bool>("bold");
    QTest::addColumn<QString>("weight");
    QTest::addColumn<long>("averageWidth");                                // tenths of a pixel
    // 19 / 4 is 4.75 pixels or 47.5 tenths, rounded up to 48. The bold sum is 23, which gives 57.5
    // and so 58.
    QTest::newRow("regular") << false << QStringLiteral("Regular") << 48L; // (4 + 9 + 3 + 3) / 4
    QTest::newRow("bold") << true << QStringLiteral("Bold") << 58L;        // one more each
}

void TestStrikeFaces::properties()
{
    QFETCH(bool, bold);
    QFETCH(QString, weight);
    QFETCH(long, averageWidth);

    const StrikeFaces faces = strikeFaces(strikeOf(5, 1, handGlyphs));
    const PcfReader face(bold ? faces.bold : faces.regular);
    QVERIFY(face.isValid());
    QCOMPARE(QString::fromLatin1(face.face()->family_name), QStringLiteral("Tiny"));
    QCOMPARE(face.text("FOUNDRY"), QStringLiteral("KST"));
    QCOMPARE(face.text("WEIGHT_NAME"), weight);
    QCOMPARE(bool(face.face()->style_flags & FT_STYLE_FLAG_BOLD), bold);
    // Sized by em height, at 96 dpi: the cell of 6 less one row of leading; 5 px are 3.75 pt.
    QCOMPARE(face.number("PIXEL_SIZE"), 5);
    // In tenths of a point: 5 pixels * 72 / 96 = 3.75 points, and 37.5 is rounded up to 38.
    QCOMPARE(face.number("POINT_SIZE"), 38);
    QCOMPARE(face.number("RESOLUTION_X"), 96);
    QCOMPARE(face.number("RESOLUTION_Y"), 96);
    QCOMPARE(face.number("AVERAGE_WIDTH"), averageWidth);
    // Both weights keep the strike's cell.
    QCOMPARE(face.number("FONT_ASCENT"), 5);
    QCOMPARE(face.number("FONT_DESCENT"), 1);
    // FreeType gives these metrics in 64ths of a pixel, hence the shift by 6, and counts the
    // descender as negative.
    QCOMPARE(face.face()->size->metrics.ascender, 5 << 6);
    QCOMPARE(face.face()->size->metrics.descender, -(1 << 6));
    QCOMPARE(face.text("CHARSET_REGISTRY"), QStringLiteral("ISO10646"));
    QCOMPARE(face.text("CHARSET_ENCODING"), QStringLiteral("1"));

    // A file that names no foundry gives faces without one.
    const PcfReader anonymous(strikeFaces(strikeOf(5, 1, handGlyphs, "")).regular);
    QVERIFY(anonymous.isValid());
    // The property is left out altogether, not stored as an empty text.
    QVERIFY(!anonymous.text("FOUNDRY"));
}

void TestStrikeFaces::defaultCharacter_data()
{
    QTest::addColumn<QList<HandGlyph>>("glyphs");
    QTest::addColumn<uint>("drawn"); // what a missing character is drawn as
    // The blank is the last entry of handGlyphs, so it has to be found by its code and not by its
    // position.
    QTest::newRow("a blank when there is one") << handGlyphs << uint(' ');
    // mid(1, 2) keeps W and i, which leaves no blank, and W comes first.
    QTest::newRow("else the first character") << handGlyphs.mid(1, 2) << uint('W');
}

void TestStrikeFaces::defaultCharacter()
{
    QFETCH(QList<HandGlyph>, glyphs);
    QFETCH(uint, drawn);
    const StrikeFaces faces = strikeFaces(strikeOf(5, 1, glyphs));
    for (const std::string *pcf : {&faces.regular, &faces.bold}) {
        const PcfReader face(*pcf);
        QVERIFY(face.isValid());
        // U+2603 is in neither list of glyphs, so what comes back is the face's default character.
        const std::optional<PcfReader::Glyph> missing = face.glyph(0x2603),
                                              standIn = face.glyph(drawn);
        QVERIFY(missing && standIn);
        QCOMPARE(missing->rows, standIn->rows);
        QCOMPARE(missing->advance, standIn->advance);
    }
}

// Each pixel of rows made a square of factor x factor.
QStringList enlargedRows(const QStringList &rows, int factor)
{
    // With a factor of 2 the row "#." becomes "##..", and that row is added twice.
    QStringList big;
    for (const QString &row : rows) {
        QString wide;
        for (QChar c : row)
            wide += QString(factor, c);
        for (int i = 0; i < factor; ++i)
            big << wide;
    }
    return big;
}

void TestStrikeFaces::enlargedFaces_data()
{
    QTest::addColumn<int>("factor");
    QTest::addColumn<bool>("bold");
    QTest::addColumn<long>(
        "averageWidth"); // tenths of a pixel: the advances 19, or 23 bold, a fourth
    // 19 * 2 / 4 = 9.5 pixels, or 95 tenths; the bold row has 23 * 2 / 4 = 11.5.
    QTest::newRow("2 times, regular") << 2 << false << 95L;
    QTest::newRow("2 times, bold") << 2 << true << 115L;
    QTest::newRow("3 times, regular") << 3 << false << 143L; // 142.5
    // 23 * 3 / 4 = 17.25 pixels, or 172.5 tenths, rounded up. The average is taken from the
    // enlarged advances; three times the rounded 58 would give 174.
    QTest::newRow("3 times, bold") << 3 << true << 173L;
}

void TestStrikeFaces::enlargedFaces()
{
    QFETCH(int, factor);
    QFETCH(bool, bold);
    QFETCH(long, averageWidth);
    const StrikeFaces plain = strikeFaces(strikeOf(5, 1, handGlyphs));
    const StrikeFaces big = strikeFaces(strikeOf(5, 1, handGlyphs), factor);
    const PcfReader small(bold ? plain.bold : plain.regular), large(bold ? big.bold : big.regular);
    QVERIFY(small.isValid() && large.isValid());

    // The 96 dpi face, bold included, with every pixel and every size enlarged: bold is overstruck
    // by one pixel of 96 dpi, not by one of the larger screen.
    for (const HandGlyph &hand : handGlyphs) {
        // The order of the two steps shows in the width. The bold A is 4 pixels wide at 96 dpi and
        // so 8 at twice the size; enlarging first and overstriking by one pixel afterwards would
        // give 2 * 3 + 1 = 7.
        const std::optional<PcfReader::Glyph> want = small.glyph(hand.code),
                                              got = large.glyph(hand.code);
        QVERIFY(want && got);
        QCOMPARE(got->rows, enlargedRows(want->rows, factor));
        QCOMPARE(got->left, want->left * factor);
        QCOMPARE(got->top, want->top * factor);
        QCOMPARE(got->advance, want->advance * factor);
    }
    // Sized for a screen of factor times 96 dpi: the same points, factor times the pixels.
    QCOMPARE(large.number("PIXEL_SIZE"), 5 * factor);
    // Unchanged by the factor: at 2 times, 10 pixels at 192 dpi are still 3.75 points.
    QCOMPARE(large.number("POINT_SIZE"), 38);
    QCOMPARE(large.number("RESOLUTION_X"), 96 * factor);
    QCOMPARE(large.number("RESOLUTION_Y"), 96 * factor);
    QCOMPARE(large.number("FONT_ASCENT"), 5 * factor);
    QCOMPARE(large.number("FONT_DESCENT"), 1 * factor);
    QCOMPARE(large.number("AVERAGE_WIDTH"), averageWidth);
    QCOMPARE(large.face()->size->metrics.ascender, (5 * factor) << 6);
    QCOMPARE(large.text("WEIGHT_NAME"), small.text("WEIGHT_NAME"));
}

void TestStrikeFaces::boldEllipsisKeepsItsDots_data()
{
    QTest::addColumn<int>("factor");
    QTest::addColumn<QStringList>("bold");
    // Three bold full stops, their gaps kept: overstruck as it stands, "#.#.#" would be one bar.
    QTest::newRow("96 dpi") << 1 << QStringList{"##.##.##"};
    // The row of 8 pixels from 96 dpi doubled to 16 and drawn twice, with the gaps widened along
    // with the dots.
    QTest::newRow("192 dpi") << 2 << QStringList{"####..####..####", "####..####..####"};
}

void TestStrikeFaces::boldEllipsisKeepsItsDots()
{
    QFETCH(int, factor);
    QFETCH(QStringList, bold);
    // The ellipsis is three full stops side by side: dots at columns 0, 2 and 4, and an advance of
    // 6, three times the 2 of the stop.
    const QList<HandGlyph> glyphs = {
        {'.', {0, 1, 2, 1, 0}, {"#"}},
        {0x2026, {0, 5, 6, 1, 0}, {"#.#.#"}},
        {' ', {0, 0, 3, 0, 0}, {}},
    };
    const StrikeFaces faces = strikeFaces(strikeOf(5, 1, glyphs), factor);
    const PcfReader regularFace(faces.regular), boldFace(faces.bold);
    QVERIFY(regularFace.isValid() && boldFace.isValid());
    const std::optional<PcfReader::Glyph> plain = regularFace.glyph(0x2026),
                                          thick = boldFace.glyph(0x2026);
    const std::optional<PcfReader::Glyph> stop = boldFace.glyph('.');
    QVERIFY(plain && thick && stop);
    QCOMPARE(plain->rows.size(), factor);
    // value(0) gives an empty string when there are no rows, so a missing row fails the comparison
    // without an index out of range.
    QCOMPARE(plain->rows.value(0).count(QLatin1Char('#')), 3 * factor);
    QCOMPARE(thick->rows, bold);
    // At 96 dpi the bold stop advances 2 + 1 = 3 and the ellipsis 9. Treated like other glyphs it
    // would advance only 6 + 1 = 7, too little for its 8 columns of ink.
    QCOMPARE(thick->advance, 3 * stop->advance);
    QCOMPARE(thick->top, stop->top);
    // The full stop itself is overstruck as every glyph is.
    QCOMPARE(stop->rows.value(0), QString(2 * factor, QLatin1Char('#')));
}

QTEST_MAIN(TestStrikeFaces)

#include "test_strike_faces.moc"
