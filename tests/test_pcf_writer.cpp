// SPDX-License-Identifier: GPL-3.0-or-later
// The PCF writer alone, on a tiny font made by hand: the file's table of contents and bitmap sizes
// read from the bytes, and everything else read back through FreeType.

#include "platform/look/pcf_writer.h"
#include "pcf_reader.h"

#include <QTest>

#include <cstdint>

using namespace platform;

namespace {

struct TinyGlyph {
    std::uint16_t code;
    PcfMetrics metrics;
    QStringList rows; // '#' for ink; ascent + descent rows of right - left pixels
};

// A capital, a letter below the baseline, a glyph two bytes wide that reaches out on both sides
// and lies in another row of the code table, and a blank with no ink at all.
// clang-format off
const TinyGlyph tinyGlyphs[] = {
    {'A', {0, 3, 4, 4, 0}, {".#.", "#.#", "###", "#.#"}},
    {'g', {0, 4, 5, 2, 2}, {".###", "#..#", ".###", "###."}},
    {0x0416, {-1, 9, 8, 3, 0}, {"#...##...#", ".#..##..#.", "##########"}},
    {' ', {0, 0, 3, 0, 0}, {}},
};
// clang-format on

PcfFont tinyFont()
{
    PcfFont font;
    font.properties = {
        {"FAMILY_NAME", "Tiny", 0, true},          {"WEIGHT_NAME", "Medium", 0, true},
        {"ADD_STYLE_NAME", "", 0, true},           {"PIXEL_SIZE", {}, 5},
        {"CHARSET_REGISTRY", "ISO10646", 0, true}, {"CHARSET_ENCODING", "1", 0, true},
    };
    font.ascent = 4;
    font.descent = 2;
    for (const TinyGlyph &g : tinyGlyphs) {
        const std::string bits = packedRows(g.rows);
        font.codes.push_back({g.code, std::uint16_t(font.glyphs.metrics.size())});
        font.glyphs.add(g.metrics, reinterpret_cast<const unsigned char *>(bits.data()),
                        bits.size());
    }
    font.codes.push_back({'B', 0}); // shares the capital's glyph
    font.defaultChar = ' ';
    return font;
}

std::uint32_t le32(const std::string &bytes, size_t at)
{
    std::uint32_t v = 0;
    for (int i = 3; i >= 0; --i)
        v = v << 8 | std::uint8_t(bytes.at(at + size_t(i)));
    return v;
}

// Left, right, advance, ascent, descent, as the metrics and accelerator tables hold them.
QList<int> metricsAt(const std::string &bytes, size_t at)
{
    QList<int> m;
    for (size_t i = 0; i < 5; ++i)
        m << int(std::int16_t(std::uint8_t(bytes.at(at + 2 * i))
                              | std::uint8_t(bytes.at(at + 2 * i + 1)) << 8));
    return m;
}

struct TableEntry {
    std::uint32_t type, format, size, offset;
};

QList<TableEntry> tableOfContents(const std::string &bytes)
{
    QList<TableEntry> toc;
    for (std::uint32_t i = 0; i < le32(bytes, 4); ++i) {
        const size_t at = 8 + 16 * size_t(i);
        toc.append(
            {le32(bytes, at), le32(bytes, at + 4), le32(bytes, at + 8), le32(bytes, at + 12)});
    }
    return toc;
}

} // namespace

class TestPcfWriter : public QObject {
    Q_OBJECT

private slots:
    void tablesFollowEachOther();
    void bitmapSizesForEachPadding();
    void acceleratorsBoundAllGlyphs();
    void glyphsReadBack_data();
    void glyphsReadBack();
    void fontReadsBack();
};

void TestPcfWriter::tablesFollowEachOther()
{
    const std::string bytes = writePcf(tinyFont());
    QCOMPARE(bytes.substr(0, 4), std::string("\1fcp"));
    const QList<TableEntry> toc = tableOfContents(bytes);
    // Properties, accelerators, metrics, bitmaps, encodings, in the order of their type bits.
    QList<std::uint32_t> types;
    for (const TableEntry &t : toc)
        types << t.type;
    QCOMPARE(types, (QList<std::uint32_t>{1, 2, 4, 8, 32}));

    std::uint32_t next = 8 + 16 * std::uint32_t(toc.size());
    for (const TableEntry &t : toc) {
        QCOMPARE(t.offset, next);
        QCOMPARE(t.size % 4, 0u);
        // Each table repeats its format first: integers least significant byte first, and bitmaps
        // also leftmost pixel in the top bit, rows padded to bytes.
        QCOMPARE(le32(bytes, t.offset), t.format);
        QCOMPARE(t.format, t.type == 8 ? 8u : 0u);
        next += t.size;
    }
    QCOMPARE(size_t(next), bytes.size());
}

void TestPcfWriter::bitmapSizesForEachPadding()
{
    const std::string bytes = writePcf(tinyFont());
    const TableEntry bitmaps = tableOfContents(bytes).at(3);
    const size_t at = bitmaps.offset;
    QCOMPARE(le32(bytes, at + 4), 4u);
    // 4 rows of one byte, 4 rows of one byte, 3 rows of two bytes, nothing.
    QList<std::uint32_t> offsets;
    for (size_t i = 0; i < 4; ++i)
        offsets << le32(bytes, at + 8 + 4 * i);
    QCOMPARE(offsets, (QList<std::uint32_t>{0, 4, 8, 14}));
    // The same bitmaps with rows padded to 1, 2, 4 and 8 bytes.
    QList<std::uint32_t> sizes;
    for (size_t i = 0; i < 4; ++i)
        sizes << le32(bytes, at + 24 + 4 * i);
    QCOMPARE(sizes, (QList<std::uint32_t>{14, 22, 44, 88}));
}

void TestPcfWriter::acceleratorsBoundAllGlyphs()
{
    const std::string bytes = writePcf(tinyFont());
    const size_t at = tableOfContents(bytes).at(1).offset;
    QCOMPARE(le32(bytes, at + 12), 4u); // the font's ascent
    QCOMPARE(le32(bytes, at + 16), 2u); // and descent
    QCOMPARE(le32(bytes, at + 20), 1u); // the farthest ink goes past the advance
    QCOMPARE(metricsAt(bytes, at + 24), (QList<int>{-1, 0, 3, 0, 0}));
    QCOMPARE(metricsAt(bytes, at + 36), (QList<int>{0, 9, 8, 4, 2}));
}

void TestPcfWriter::glyphsReadBack_data()
{
    QTest::addColumn<uint>("code");
    QTest::addColumn<int>("left");
    QTest::addColumn<int>("top");
    QTest::addColumn<int>("advance");
    QTest::addColumn<QStringList>("rows");

    for (const TinyGlyph &g : tinyGlyphs)
        QTest::addRow("U+%04X", g.code)
            << uint(g.code) << int(g.metrics.left) << int(g.metrics.ascent)
            << int(g.metrics.advance) << g.rows;
    const TinyGlyph &capital = tinyGlyphs[0], &blank = tinyGlyphs[3];
    QTest::newRow("a code sharing a glyph") << uint('B') << 0 << 4 << 4 << capital.rows;
    QTest::newRow("missing, in a row with glyphs") << uint('Z') << 0 << 0 << 3 << blank.rows;
    QTest::newRow("missing, in an empty row") << 0x0200u << 0 << 0 << 3 << blank.rows;
    QTest::newRow("missing, past the last row") << 0x0500u << 0 << 0 << 3 << blank.rows;
}

void TestPcfWriter::glyphsReadBack()
{
    QFETCH(uint, code);
    QFETCH(int, left);
    QFETCH(int, top);
    QFETCH(int, advance);
    QFETCH(QStringList, rows);

    const PcfReader font(writePcf(tinyFont()));
    QVERIFY(font.isValid());
    const std::optional<PcfReader::Glyph> glyph = font.glyph(code);
    QVERIFY(glyph);
    QCOMPARE(glyph->rows, rows);
    QCOMPARE(glyph->left, left);
    QCOMPARE(glyph->top, top);
    QCOMPARE(glyph->advance, advance);
}

void TestPcfWriter::fontReadsBack()
{
    const PcfReader font(writePcf(tinyFont()));
    QVERIFY(font.isValid());
    const FT_Face face = font.face();
    QCOMPARE(QString::fromLatin1(face->family_name), QStringLiteral("Tiny"));
    QCOMPARE(font.text("WEIGHT_NAME"), QStringLiteral("Medium"));
    QCOMPARE(font.text("ADD_STYLE_NAME"), QString());
    QCOMPARE(font.number("PIXEL_SIZE"), 5);
    QCOMPARE(face->available_sizes[0].y_ppem, 5 << 6);

    // What FreeType takes from the accelerators.
    QCOMPARE(face->size->metrics.ascender, 4 << 6);
    QCOMPARE(face->size->metrics.descender, -(2 << 6));
    QCOMPARE(face->size->metrics.max_advance, 8 << 6);
    QCOMPARE(face->available_sizes[0].height, 6);
}

QTEST_MAIN(TestPcfWriter)
#include "test_pcf_writer.moc"
