// SPDX-License-Identifier: GPL-3.0-or-later
// The 8-bit code page: Windows-1252 with every byte kept.

#include "platform/files/codepage.h"

#include <QSet>
#include <QTest>

using namespace platform;

class TestCodepage : public QObject {
    Q_OBJECT

private slots:
    void decodeAscii();
    void decodeHighTable_data();
    void decodeHighTable();
    void decodeLatin1();
    void everyByteRoundTrips();
    void encodeUnrepresentable();
    void encodeSurrogates();
    void encodableCheck();
    void emptyText();
    void largeTextRoundTrips();
    void oneCharacterAnywhereInLongText();
    void utf8RoundTrips_data();
    void utf8RoundTrips();
    void utf8WithoutBytes_data();
    void utf8WithoutBytes();
};

void TestCodepage::decodeAscii()
{
    QCOMPARE(decode8bit("Hello, World!"), QStringLiteral("Hello, World!"));
    const QByteArray withNul("a\0b", 3);
    const QString s = decode8bit(withNul);
    QCOMPARE(s.size(), 3);
    QCOMPARE(s.at(1).unicode(), 0);
}

void TestCodepage::decodeHighTable_data()
{
    QTest::addColumn<int>("byte");
    QTest::addColumn<int>("unicode");
    // Windows-1252, written out independently of the implementation's table.
    const int expected[32] = {
        0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
        0x2039, 0x0152, 0x008D, 0x017D, 0x008F, 0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
        0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178,
    };
    for (int i = 0; i < 32; ++i)
        QTest::addRow("0x%02X", 0x80 + i) << 0x80 + i << expected[i];
}

void TestCodepage::decodeHighTable()
{
    QFETCH(int, byte);
    QFETCH(int, unicode);
    const QByteArray one(1, char(byte));
    const QString s = decode8bit(one);
    QCOMPARE(s.size(), 1);
    QCOMPARE(int(s.at(0).unicode()), unicode);
    QCOMPARE(encode8bit(s), one);
    QVERIFY(encodable8bit(s));
}

void TestCodepage::decodeLatin1()
{
    for (int b = 0xA0; b <= 0xFF; ++b) {
        const QString s = decode8bit(QByteArray(1, char(b)));
        QCOMPARE(int(s.at(0).unicode()), b);
    }
    for (int b = 0x00; b < 0x80; ++b) {
        const QString s = decode8bit(QByteArray(1, char(b)));
        QCOMPARE(int(s.at(0).unicode()), b);
    }
    QCOMPARE(decode8bit("caf\xE9 \x80 5"), QString::fromUtf8("café € 5"));
}

void TestCodepage::everyByteRoundTrips()
{
    QByteArray all(256, Qt::Uninitialized);
    for (int b = 0; b < 256; ++b)
        all[b] = char(b);
    const QString text = decode8bit(all);
    QCOMPARE(text.size(), 256);
    // No two bytes share a character.
    QSet<char16_t> seen;
    for (QChar c : text)
        seen.insert(c.unicode());
    QCOMPARE(seen.size(), 256);
    QVERIFY(encodable8bit(text));
    QCOMPARE(encode8bit(text), all);
    for (int b = 0; b < 256; ++b) {
        const QByteArray one(1, char(b));
        QCOMPARE(encode8bit(decode8bit(one)), one);
    }
}

void TestCodepage::encodeUnrepresentable()
{
    // C1 controls whose byte belongs to a 1252 character have no byte of their own.
    QCOMPARE(encode8bit(QString(QChar(0x0080))), QByteArray("?"));
    QCOMPARE(encode8bit(QString(QChar(0x009F))), QByteArray("?"));
    // The five unassigned bytes keep their C1 character.
    for (int c : {0x81, 0x8D, 0x8F, 0x90, 0x9D})
        QCOMPARE(encode8bit(QString(QChar(c))), QByteArray(1, char(c)));
    QCOMPARE(encode8bit(QString::fromUtf8("A\u0100B")), QByteArray("A?B"));
    QCOMPARE(encode8bit(QString::fromUtf8("\u2500\u20AC\u4E2D")), QByteArray("?\x80?"));
    QCOMPARE(encode8bit(QString::fromUtf8("\u2122\u0152\u0153\u0178\u02DC")),
             QByteArray("\x99\x8C\x9C\x9F\x98"));
    QCOMPARE(encode8bit(QString(QChar(0xFFFD))), QByteArray("?"));
    QCOMPARE(encode8bit(QString(QChar(0x2121))), QByteArray("?")); // next to U+2122
    QCOMPARE(encode8bit(QString(QChar(0x0151))), QByteArray("?")); // next to U+0152
}

void TestCodepage::encodeSurrogates()
{
    // One character outside the BMP is one '?'.
    QCOMPARE(encode8bit(QString::fromUtf8("a\U0001F600b")), QByteArray("a?b"));
    // Lone halves are one '?' each.
    QString lone;
    lone += QChar(0xD800);
    lone += QLatin1Char('x');
    lone += QChar(0xDC00);
    QCOMPARE(encode8bit(lone), QByteArray("?x?"));
    QString trailingHigh = QStringLiteral("z");
    trailingHigh += QChar(0xD83D);
    QCOMPARE(encode8bit(trailingHigh), QByteArray("z?"));
    QVERIFY(!encodable8bit(QString::fromUtf8("\U0001F600")));
}

void TestCodepage::encodableCheck()
{
    QVERIFY(encodable8bit(QStringLiteral("plain ASCII")));
    QVERIFY(encodable8bit(QString::fromUtf8("café – “quoted” €")));
    QVERIFY(!encodable8bit(QString::fromUtf8("Ā")));
    QVERIFY(!encodable8bit(QString(QChar(0x0080))));
    QVERIFY(encodable8bit(QString(QChar(0x0081))));
    QVERIFY(!encodable8bit(QString::fromUtf8("abc\u4E2D")));
}

void TestCodepage::emptyText()
{
    QCOMPARE(decode8bit(QByteArray()), QString());
    QVERIFY(encode8bit(QString()).isEmpty());
    QVERIFY(encodable8bit(QString()));
    QVERIFY(encodable8bit(QStringView()));
}

void TestCodepage::largeTextRoundTrips()
{
    // The code page is used on files of some 20 MB, bytes of every value at every position.
    constexpr qsizetype size = 20 * 1024 * 1024;
    QByteArray bytes(size, Qt::Uninitialized);
    for (qsizetype i = 0; i < size; ++i)
        bytes[i] = char((i * 7 + i / 251) & 0xFF);
    const QString text = decode8bit(bytes);
    QCOMPARE(text.size(), size);
    QVERIFY(encodable8bit(text));
    QVERIFY(encode8bit(text) == bytes);
}

void TestCodepage::oneCharacterAnywhereInLongText()
{
    // ASCII goes eight characters at a time: a character without a byte and one with a byte above
    // 0x7F must each be found at every place within and after such a run.
    const QString ascii(37, QLatin1Char('a'));
    for (qsizetype at = 0; at <= ascii.size(); ++at) {
        const QString without = QString(ascii).insert(at, QChar(0x0100));
        QVERIFY2(!encodable8bit(without), qPrintable(QString::number(at)));
        QCOMPARE(encode8bit(without), QByteArray(ascii.size(), 'a').insert(at, '?'));

        const QString euro = QString(ascii).insert(at, QChar(0x20AC));
        QVERIFY(encodable8bit(euro));
        QCOMPARE(encode8bit(euro), QByteArray(ascii.size(), 'a').insert(at, '\x80'));
    }
}

// For a text box that holds UTF-8: the same characters as decode8bit, and back to the same bytes,
// a high byte found at every place within and after a run of ASCII.
void TestCodepage::utf8RoundTrips_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QByteArray every;
    for (int b = 0; b < 256; ++b)
        every += char(b);
    QTest::newRow("empty") << QByteArray();
    QTest::newRow("every byte, NUL included") << every;
    QTest::newRow("every byte, many times") << every.repeated(300);
    const QByteArray ascii(37, 'a');
    for (const char high : {'\x80', '\x81', '\xe9', '\x9f'}) {
        for (qsizetype at : {0, 1, 15, 16, 17, 31, 32, 36, 37})
            QTest::addRow("0x%02x at %lld", uint8_t(high), qlonglong(at))
                << QByteArray(ascii).insert(at, high);
    }
}

void TestCodepage::utf8RoundTrips()
{
    QFETCH(QByteArray, bytes);
    const QByteArray utf8 = utf8From8bit(bytes);
    QCOMPARE(utf8, decode8bit(bytes).toUtf8());
    QCOMPARE(utf8To8bit(utf8), std::optional<QByteArray>(bytes));
    QCOMPARE(isAscii(bytes), utf8.size() == bytes.size());
    // ASCII is the same bytes in both: not copied.
    if (isAscii(bytes))
        QCOMPARE(utf8.constData(), bytes.constData());
}

void TestCodepage::utf8WithoutBytes_data()
{
    QTest::addColumn<QByteArray>("utf8");
    const QByteArray run(20, 'a');
    QTest::newRow("a Greek letter") << run + QStringLiteral("\u03b1").toUtf8() + run;
    QTest::newRow("a character outside the BMP") << run + QStringLiteral("\U0001F600").toUtf8();
    QTest::newRow("a C1 control the code page has no byte for")
        << QStringLiteral("\u0080").toUtf8();
    QTest::newRow("a stray continuation byte") << run + "\x80";
    QTest::newRow("a sequence cut short") << run + "\xe2\x82";
    QTest::newRow("an overlong form") << QByteArray("\xc1\x81");
    QTest::newRow("a surrogate") << QByteArray("\xed\xa0\x80");
}

void TestCodepage::utf8WithoutBytes()
{
    QFETCH(QByteArray, utf8);
    QCOMPARE(utf8To8bit(utf8), std::optional<QByteArray>());
}

QTEST_GUILESS_MAIN(TestCodepage)
#include "test_codepage.moc"
