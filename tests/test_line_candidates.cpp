// SPDX-License-Identifier: GPL-3.0-or-later
// The line-start searches held against each other: byte by byte, sixteen bytes a step and AVX2
// must find the same line starts in the same bytes, wherever the line ends fall.

#include "platform/files/line_candidates.h"

#include <QRandomGenerator>
#include <QTest>

using platform::detail::candidateSearches;
using platform::detail::Firsts;

namespace {

// Every line start each search finds in d, walked from `from` on as the line search walks them;
// the first search's list is the reference the others are compared with.
void compareAll(const QByteArray &bytes, qsizetype from, const Firsts &firsts, const char *what)
{
    const auto *d = reinterpret_cast<const unsigned char *>(bytes.constData());
    const qsizetype n = bytes.size();
    const auto searches = candidateSearches();
    QList<qsizetype> reference;
    for (qsizetype k = 0; k < searches.size(); ++k) {
        QList<qsizetype> found;
        for (qsizetype at = from; (at = searches[k].search(d, at, n, firsts)) >= 0; ++at) {
            if (found.size() > n)
                QFAIL("a search that does not move on");
            found << at;
        }
        if (k == 0)
            reference = found;
        else if (found != reference)
            QFAIL(qPrintable(
                QStringLiteral("%1: %2 finds %3 line starts, %4 finds %5 (from %6 of %7)")
                    .arg(QString::fromLatin1(what), QString::fromLatin1(searches[k].name))
                    .arg(found.size())
                    .arg(QString::fromLatin1(searches[0].name))
                    .arg(reference.size())
                    .arg(from)
                    .arg(n)));
    }
}

} // namespace

class TestLineCandidates : public QObject {
    Q_OBJECT

private slots:
    void theSearchesThatRunHere();
    void aLineEndAtEveryOffset_data();
    void aLineEndAtEveryOffset();
    void randomBlocks_data();
    void randomBlocks();
};

// Every processor runs the two portable ones; an x86-64 processor with AVX2 the third as well.
void TestLineCandidates::theSearchesThatRunHere()
{
    const auto searches = candidateSearches();
    QVERIFY(searches.size() >= 2);
#if defined(__x86_64__)
    QCOMPARE(searches.size(), __builtin_cpu_supports("avx2") ? 3 : 2);
#endif
    qInfo("searches compared: %lld", qint64(searches.size()));
}

void TestLineCandidates::aLineEndAtEveryOffset_data()
{
    QTest::addColumn<QByteArray>("lineEnd");
    QTest::newRow("CR LF") << QByteArray("\r\n");
    QTest::newRow("LF") << QByteArray("\n");
    QTest::newRow("lone CR") << QByteArray("\r");
}

// One line start in a block of 200 bytes, at each offset in turn, sought from each offset before and
// after it: each search finds it where it is, and nothing else. Past the widths of all three
// searches, so that it falls in every lane of each, across their steps, and in their tails.
void TestLineCandidates::aLineEndAtEveryOffset()
{
    QFETCH(QByteArray, lineEnd);
    const Firsts firsts({"REM", "Rem", "rem"});
    constexpr qsizetype size = 200;
    for (qsizetype at = 0; at + lineEnd.size() < size; ++at) {
        QByteArray block(size, 'x');
        block.replace(at, lineEnd.size(), lineEnd);
        block[at + lineEnd.size()] = at % 2 ? 'R' : 'r';
        const qsizetype expected = at + lineEnd.size() - 1; // the line end's last byte
        const auto *d = reinterpret_cast<const unsigned char *>(block.constData());
        for (const auto &[name, search] : candidateSearches()) {
            for (const qsizetype from :
                 {qsizetype(0), at / 2, at, expected, expected + 1, qsizetype(size - 1)}) {
                const qsizetype found = search(d, from, size, firsts);
                const qsizetype want = from <= expected ? expected : -1;
                if (found != want)
                    QFAIL(qPrintable(QStringLiteral("%1: line start at %2, from %3: %4, not %5")
                                         .arg(name)
                                         .arg(expected + 1)
                                         .arg(from)
                                         .arg(found)
                                         .arg(want)));
            }
            // A line end as the block's last byte has no next byte to look at.
            QByteArray last(size, 'x');
            last[size - 1] = '\n';
            QCOMPARE(
                search(reinterpret_cast<const unsigned char *>(last.constData()), 0, size, firsts),
                qsizetype(-1));
        }
    }
}

void TestLineCandidates::randomBlocks_data()
{
    QTest::addColumn<QList<QByteArray>>("marks");
    QTest::newRow("REM's three marks: two first bytes") << QList<QByteArray>{"REM", "Rem", "rem"};
    QTest::newRow("one first byte") << QList<QByteArray>{"goto"};
    QTest::newRow("three first bytes") << QList<QByteArray>{"ab", "cd", "ef"};
    QTest::newRow("four first bytes") << QList<QByteArray>{"a", "b", "c", "\xff"};
    QTest::newRow("a line end's own byte as a first byte") << QList<QByteArray>{"\n", "R"};
}

// Random blocks of every length up to 300 bytes and a few longer, dense with line ends and first
// bytes, each searched from several offsets: every search finds every line start the first does.
void TestLineCandidates::randomBlocks()
{
    QFETCH(QList<QByteArray>, marks);
    const Firsts firsts(marks);
    const QByteArray alphabet =
        QByteArray("\r\n\r\nxyz ") + QByteArray(reinterpret_cast<const char *>(firsts.byte), 4);
    QRandomGenerator random(20270101);
    QList<qsizetype> lengths;
    for (qsizetype n = 0; n <= 300; ++n)
        lengths << n;
    lengths << 1000 << 4095 << 4096 << 4097 << 65536 + 33;
    for (const qsizetype n : lengths) {
        for (int round = 0; round < 4; ++round) {
            QByteArray block(n, Qt::Uninitialized);
            // Some blocks sparse, as batch files are, others thick with candidates.
            const bool sparse = round % 2;
            for (char &c : block) {
                const quint32 r = random.bounded(sparse ? 64 : quint32(alphabet.size()));
                c = r < quint32(alphabet.size()) ? alphabet[r] : char(random.bounded(256));
            }
            for (const qsizetype from :
                 {qsizetype(0), qsizetype(1), n / 3, qMax<qsizetype>(0, n - 17)})
                compareAll(
                    block, from, firsts,
                    qPrintable(QStringLiteral("random block of %1, round %2").arg(n).arg(round)));
            if (QTest::currentTestFailed())
                return;
        }
    }
}

QTEST_GUILESS_MAIN(TestLineCandidates)
#include "test_line_candidates.moc"
