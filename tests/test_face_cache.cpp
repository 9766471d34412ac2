// SPDX-License-Identifier: GPL-3.0-or-later
// The control font's faces kept between starts: what a start takes from the cache is byte for byte
// what it would have built, and a cache that is damaged, stale or made for another font is built
// anew and replaced, never used.

#include "platform/look/face_cache.h"
#include "font_samples.h"

#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include <functional>
#include <utime.h>

using namespace platform;
using namespace samples;

namespace {

// Runs the face cache through successive starts, each a call to readKeptFaces followed by facesFor
// with its result. The first yields the font file's stamp and, if the cache can be used, the kept
// faces; the second returns the faces and writes the cache when they had to be built. Results are
// compared with rasterFaces run directly on the sample font, which bypasses the cache. Before
// every test init puts a new copy of the font in place and deletes the cache, so tests may spoil
// either file.
QByteArray readAll(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// A failed check returns from this helper alone and the caller carries on, so callers that depend
// on the write must ask QTest whether the test has failed.
void writeAll(const QString &path, const QByteArray &bytes)
{
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    QCOMPARE(f.write(bytes), bytes.size());
}

using Spoil = std::function<void(const QString &font, const QString &cache)>;

} // namespace

class TestFaceCache : public QObject {
    Q_OBJECT

private slots:
    void init();
    void keptFacesAreTheBuiltOnes_data();
    void keptFacesAreTheBuiltOnes();
    void spoiltCacheIsBuiltAnew_data();
    void spoiltCacheIsBuiltAnew();
    void unwritableCacheStillGivesFaces();
    void noFontNoCache();

private:
    // Lives as long as the test object, so files other than the font and the cache stay behind
    // from one test to the next.
    QTemporaryDir dir_;
    QString font_;
    QString cache_;
};

void TestFaceCache::init()
{
    QVERIFY(dir_.isValid());
    font_ = dir_.filePath(QStringLiteral("font.ttf"));
    // Nothing here creates the two folders in this path; keeping the faces has to do that itself.
    cache_ = dir_.filePath(QStringLiteral("cache/kestrova/control-font.faces"));
    // QFile::copy refuses to overwrite, so the old font must go first. The results of both
    // removals are ignored since the files are absent on the first run.
    QFile::remove(font_);
    QFile::remove(cache_);
    QVERIFY(QFile::copy(wineFont, font_));
}

void TestFaceCache::keptFacesAreTheBuiltOnes_data()
{
    QTest::addColumn<int>("first");
    QTest::addColumn<int>("then");
    QTest::newRow("96 dpi twice") << 1 << 1;
    QTest::newRow("192 dpi twice") << 2 << 2;
    QTest::newRow("kept at 192 dpi, asked at 96") << 2 << 1;
    QTest::newRow("kept at 96 dpi, asked at 288") << 1 << 3;
}

// The first start builds and keeps the faces, the next takes them; both give rasterFaces' bytes.
void TestFaceCache::keptFacesAreTheBuiltOnes()
{
    QFETCH(int, first);
    QFETCH(int, then);
    // With the font present but no cache, the stamp is set and the faces are not; facesFor needs
    // the stamp to key what it writes.
    const KeptFaces none = readKeptFaces(font_, cache_);
    QVERIFY(none.stamp);
    QVERIFY(!none.cached);
    const RasterFaces built = facesFor(font_, none, cache_, first);
    const RasterFaces wanted = rasterFaces(wineFont, first);
    QCOMPARE(built.regular, wanted.regular);
    QCOMPARE(built.bold, wanted.bold);

    const KeptFaces kept = readKeptFaces(font_, cache_);
    QVERIFY(kept.cached);
    QCOMPARE(kept.cached->factors, first);
    QCOMPARE(kept.cached->strikes, 3);
    // Kept at 2 and asked at 1, the result must hold just what factor 1 gives, and the cache stays
    // at 2. Kept at 1 and asked at 3, the faces are built again and the cache grows to 3.
    const RasterFaces again = facesFor(font_, kept, cache_, then);
    const RasterFaces wantedThen = rasterFaces(wineFont, then);
    QCOMPARE(again.regular, wantedThen.regular);
    QCOMPARE(again.bold, wantedThen.bold);
    // A cache that reached too few factors is replaced by one that reaches the new screen's.
    QCOMPARE(readKeptFaces(font_, cache_).cached->factors, std::max(first, then));
}

void TestFaceCache::spoiltCacheIsBuiltAnew_data()
{
    QTest::addColumn<Spoil>("spoil");
    // A negative position counts from the end, so -1 becomes size - 1, the last byte. The position
    // is captured by value because the function runs after this slot has returned.
    const auto change = [](qsizetype at) {
        return Spoil([at](const QString &, const QString &cache) {
            QByteArray bytes = readAll(cache);
            const qsizetype i = at >= 0 ? at : bytes.size() + at;
            // Flipping a bit guarantees a different byte, which writing a fixed value would not.
            bytes[i] = char(bytes[i] ^ 0x10);
            writeAll(cache, bytes);
        });
    };
    QTest::newRow("a byte of a face changed") << change(4000);
    QTest::newRow("a byte of the key changed") << change(20);
    QTest::newRow("the checksum changed") << change(-1);
    QTest::newRow("cut short") << Spoil([](const QString &, const QString &cache) {
        writeAll(cache, readAll(cache).chopped(1000));
    });
    QTest::newRow("empty") << Spoil(
        [](const QString &, const QString &cache) { writeAll(cache, {}); });
    QTest::newRow("the font file touched") << Spoil([](const QString &font, const QString &) {
        // The font's bytes stay as they were, so its changed times are all that can give the cache
        // away as stale.
        const utimbuf times{1000000000, 1000000000};
        QCOMPARE(::utime(QFile::encodeName(font).constData(), &times), 0);
    });
    QTest::newRow("the font file replaced by a copy")
        << Spoil([](const QString &font, const QString &) {
               // Ends with the same bytes under the same path but in a different file. The
               // original is removed before the rename because QFile::rename won't replace an
               // existing file.
               const QString copy = font + QStringLiteral(".new");
               QVERIFY(QFile::copy(font, copy));
               QVERIFY(QFile::remove(font));
               QVERIFY(QFile::rename(copy, font));
           });
    QTest::newRow("another font's faces") << Spoil([](const QString &font, const QString &cache) {
        // Faces kept for another file, in its place: whole, but not this file's.
        const QString other = font + QStringLiteral(".other");
        QVERIFY(QFile::copy(font, other));
        CachedFaces faces{1, 3, rasterFaces(wineFont, 1)};
        // Both files hold the same font, so correct faces would look the same whether built or
        // wrongly taken from the cache. Swapping two makes the difference visible.
        faces.faces.regular.swapItemsAt(0, 1);
        QVERIFY(writeFaceCache(cache, {*statFile(other), faceMaker()}, faces));
    });
    QTest::newRow("made by other code") << Spoil([](const QString &font, const QString &cache) {
        CachedFaces faces{1, 3, rasterFaces(wineFont, 1)};
        faces.faces.regular.swapItemsAt(0, 1);
        // The stamp is the right one here, leaving the altered maker as the sole reason to refuse
        // the cache.
        QVERIFY(writeFaceCache(cache, {*statFile(font), faceMaker() + "x"}, faces));
    });
}

void TestFaceCache::spoiltCacheIsBuiltAnew()
{
    QFETCH(Spoil, spoil);
    facesFor(font_, readKeptFaces(font_, cache_), cache_, 1);
    // Shows the cache was usable before the damage, so its refusal below can be put down to the
    // spoiling.
    QVERIFY(readKeptFaces(font_, cache_).cached);
    spoil(font_, cache_);
    // Checks inside the spoiling function return from that function only; going on after one
    // failed would test a cache that was not spoilt as intended.
    if (QTest::currentTestFailed())
        return;

    const KeptFaces spoilt = readKeptFaces(font_, cache_);
    QVERIFY(!spoilt.cached);
    // Passing on the refused result makes facesFor build and write again, under the stamp just
    // read, which matters in the rows that altered the font file.
    const RasterFaces faces = facesFor(font_, spoilt, cache_, 1);
    const RasterFaces wanted = rasterFaces(wineFont, 1);
    QCOMPARE(faces.regular, wanted.regular);
    QCOMPARE(faces.bold, wanted.bold);
    // Written anew, and whole.
    const KeptFaces mended = readKeptFaces(font_, cache_);
    QVERIFY(mended.cached);
    QCOMPARE(mended.cached->faces.regular, wanted.regular);
    QCOMPARE(mended.cached->faces.bold, wanted.bold);
}

void TestFaceCache::unwritableCacheStillGivesFaces()
{
    // The cache's folder is a file: nothing can be kept, the faces are built every time.
    writeAll(dir_.filePath(QStringLiteral("blocked")), "x");
    // A path through a regular file can't be created even by a user whom folder permissions would
    // not stop.
    const QString cache = dir_.filePath(QStringLiteral("blocked/control-font.faces"));
    const RasterFaces faces = facesFor(font_, readKeptFaces(font_, cache), cache, 1);
    QCOMPARE(faces.regular, rasterFaces(wineFont, 1).regular);
    QVERIFY(!readKeptFaces(font_, cache).cached);
}

void TestFaceCache::noFontNoCache()
{
    QVERIFY(QFile::remove(font_));
    const KeptFaces kept = readKeptFaces(font_, cache_);
    QVERIFY(!kept.stamp);
    // Without a font the outcome is empty faces, not a failure, and no cache may be written that a
    // later start could take for real.
    QVERIFY(facesFor(font_, kept, cache_, 1).regular.isEmpty());
    QVERIFY(!QFile::exists(cache_));
}

QTEST_GUILESS_MAIN(TestFaceCache)
#include "test_face_cache.moc"
