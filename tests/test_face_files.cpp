// SPDX-License-Identifier: GPL-3.0-or-later
// The control font's faces as files fontconfig was told about before: the folder holds the faces
// byte for byte, fontconfig's application set holds what fontconfig itself makes of each face
// (kept patterns that are damaged or stale are not used), and the faces stay when Qt clears that
// set as its own application fonts change.

#include "platform/look/face_files.h"
#include "font_samples.h"

#include <QFile>
#include <QFontDatabase>
#include <QTemporaryDir>
#include <QTest>

#include <fontconfig/fontconfig.h>

#include <sys/stat.h>

using namespace platform;

namespace {

QByteArray readAll(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

ino_t inodeOf(const QString &path)
{
    struct stat s { };
    return ::stat(QFile::encodeName(path).constData(), &s) == 0 ? s.st_ino : 0;
}

// The application set's pattern for a file, null when it holds none.
FcPattern *inApplicationSet(const QByteArray &file)
{
    FcFontSet *set = FcConfigGetFonts(nullptr, FcSetApplication);
    for (int i = 0; set && i < set->nfont; ++i) {
        FcChar8 *name = nullptr;
        if (FcPatternGetString(set->fonts[i], FC_FILE, 0, &name) == FcResultMatch
            && file == reinterpret_cast<const char *>(name))
            return set->fonts[i];
    }
    return nullptr;
}

} // namespace

class TestFaceFiles : public QObject {
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void folderHoldsTheFaces();
    void applicationSetHoldsWhatFontconfigMakesOfEachFace_data();
    void applicationSetHoldsWhatFontconfigMakesOfEachFace();
    void facesStayWhenQtChangesItsFonts();
    void qtMatchesAsWithItsOwnWayIn();

private:
    QString faceFile(int i) const
    {
        return folder_ + QStringLiteral("/face-%1.pcf").arg(i, 3, 10, QLatin1Char('0'));
    }
    int count() const { return int(faces_.regular.size() + faces_.bold.size()); }

    QTemporaryDir dir_;
    RasterFaces faces_;
    QString cache_;
    QString folder_;
};

void TestFaceFiles::init()
{
    QVERIFY(dir_.isValid());
    faces_ = rasterFaces(samples::wineFont);
    QVERIFY(!faces_.regular.isEmpty());
    cache_ = dir_.filePath(QStringLiteral("kestrova/control-font.faces"));
    folder_ = face_files::keep(cache_, faces_);
    QVERIFY(folder_.startsWith(dir_.filePath(QStringLiteral("kestrova/faces-"))));
}

void TestFaceFiles::cleanup()
{
    face_files::remove();
    QDir(dir_.filePath(QStringLiteral("kestrova"))).removeRecursively();
}

// Written once; a folder that holds them is taken as it is, a damaged one is written anew. Other
// faces get a folder of their own.
void TestFaceFiles::folderHoldsTheFaces()
{
    const QList<QByteArray> all = faces_.regular + faces_.bold;
    for (int i = 0; i < all.size(); ++i)
        QCOMPARE(readAll(faceFile(i)), all[i]);
    const ino_t first = inodeOf(faceFile(0));
    QCOMPARE(face_files::keep(cache_, faces_), folder_);
    QCOMPARE(inodeOf(faceFile(0)), first);

    QByteArray damaged = all[1];
    damaged[damaged.size() / 2] = char(damaged[damaged.size() / 2] ^ 0x10);
    QFile f(faceFile(1));
    QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(damaged);
    f.close();
    QCOMPARE(face_files::keep(cache_, faces_), folder_);
    QCOMPARE(readAll(faceFile(1)), all[1]);

    RasterFaces other = faces_;
    other.bold.removeLast();
    const QString otherFolder = face_files::keep(cache_, other);
    QVERIFY(!otherFolder.isEmpty());
    QVERIFY(otherFolder != folder_);
    QCOMPARE(readAll(faceFile(1)), all[1]);
}

void TestFaceFiles::applicationSetHoldsWhatFontconfigMakesOfEachFace_data()
{
    QTest::addColumn<QByteArray>("spoil");
    QTest::newRow("no patterns kept yet") << QByteArray();
    QTest::newRow("patterns kept") << QByteArray("keep");
    QTest::newRow("a kept pattern changed") << QByteArray("pixelsize=11:");
    QTest::newRow("kept patterns cut short") << QByteArray("cut");
}

// Whether read back or asked anew, each face's pattern is the one fontconfig gives for its file.
void TestFaceFiles::applicationSetHoldsWhatFontconfigMakesOfEachFace()
{
    QFETCH(QByteArray, spoil);
    const QString patterns = folder_ + QStringLiteral("/patterns");
    if (!spoil.isEmpty()) {
        QString family;
        QCOMPARE(face_files::add(folder_, count(), &family), count());
        face_files::remove();
        QByteArray kept = readAll(patterns);
        QVERIFY(kept.startsWith("kestrova face patterns "));
        if (spoil == "cut")
            kept.chop(kept.size() / 3);
        else if (spoil != "keep")
            kept.replace(spoil, "pixelsize=12:");
        QFile f(patterns);
        QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(kept);
    }
    QString family;
    QCOMPARE(face_files::add(folder_, count(), &family), count());
    QCOMPARE(family, QStringLiteral("MS Sans Serif"));
    for (int i = 0; i < count(); ++i) {
        const QByteArray file = QFile::encodeName(faceFile(i));
        int n = 0;
        FcPattern *asked =
            FcFreeTypeQuery(reinterpret_cast<const FcChar8 *>(file.constData()), 0, nullptr, &n);
        QVERIFY(asked);
        FcPattern *added = inApplicationSet(file);
        QVERIFY2(added, file.constData());
        QVERIFY(FcPatternEqual(asked, added));
        FcPatternDestroy(asked);
    }
    QVERIFY(readAll(patterns).startsWith("kestrova face patterns "));
}

// Qt clears fontconfig's application set whenever its own application fonts change, and adds back
// only its own: the faces go back in before Qt lists the fonts again.
void TestFaceFiles::facesStayWhenQtChangesItsFonts()
{
    QString family;
    QCOMPARE(face_files::add(folder_, count(), &family), count());
    QVERIFY(QFontDatabase::families().contains(family));
    const int id = QFontDatabase::addApplicationFontFromData(faces_.regular.first());
    QVERIFY(id >= 0);
    QVERIFY(inApplicationSet(QFile::encodeName(faceFile(0))));
    QVERIFY(QFontDatabase::removeApplicationFont(id));
    QVERIFY(QFontDatabase::families().contains(family));
    for (int i = 0; i < count(); ++i)
        QVERIFY(inApplicationSet(QFile::encodeName(faceFile(i))));
}

// Qt keeps a family's faces in the order it was given them, and of two sizes equally far from the
// one asked for takes the first: every size and weight asked for gets the face Qt's own way in
// gives it, and the styles come in the same order.
void TestFaceFiles::qtMatchesAsWithItsOwnWayIn()
{
    const auto chosen = [] {
        QStringList sizes;
        for (const bool bold : {false, true}) {
            for (int pixels = 6; pixels <= 40; ++pixels) {
                QFont font(QStringLiteral("MS Sans Serif"));
                font.setPixelSize(pixels);
                font.setBold(bold);
                const QFontInfo info(font);
                sizes << QStringLiteral("%1 %2: %3 %4")
                             .arg(bold)
                             .arg(pixels)
                             .arg(info.pixelSize())
                             .arg(info.styleName());
            }
        }
        return sizes.join(QLatin1Char('\n')) + QLatin1Char('\n')
               + QFontDatabase::styles(QStringLiteral("MS Sans Serif")).join(QLatin1Char(','));
    };
    QCOMPARE(addRasterFaces(faces_), count());
    const QString qtsOwn = chosen();
    QVERIFY(QFontDatabase::removeAllApplicationFonts());
    QString family;
    QCOMPARE(face_files::add(folder_, count(), &family), count());
    QVERIFY(QFontDatabase::families().contains(family));
    QCOMPARE(chosen(), qtsOwn);
}

QTEST_MAIN(TestFaceFiles)
#include "test_face_files.moc"
