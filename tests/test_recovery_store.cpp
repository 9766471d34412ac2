// SPDX-License-Identifier: GPL-3.0-or-later
// The recovery store on real files: a copy comes back as it was written, under a name that maps
// back to its file, for the user's eyes only; a torn, foreign or colliding file is no copy; a
// failed write leaves the copy before it.

#include "platform/files/path_codec.h"
#include "platform/files/recovery_store.h"
#include "platform/errors.h"
#include "temp_dir.h"
#include "temp_files.h"

#include <QDir>
#include <QFileInfo>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QtTest>

#include <dirent.h>
#include <sys/stat.h>

using platform::recovery::Copy;
using platform::recovery::Store;

namespace {

mode_t modeOf(const QString &path)
{
    struct stat st;
    return ::stat(QFile::encodeName(path).constData(), &st) == 0 ? st.st_mode & 07777 : mode_t(-1);
}

// The names in folder as bytes: Qt's own listing leaves out names that are no UTF-8.
QList<QByteArray> namesIn(const QString &folder)
{
    QList<QByteArray> names;
    if (DIR *dir = ::opendir(platform::encodePath(folder).constData())) {
        while (const dirent *entry = ::readdir(dir)) {
            const QByteArray name(entry->d_name);
            if (name != "." && name != "..")
                names << name;
        }
        ::closedir(dir);
    }
    return names;
}

Copy sample(const QString &file)
{
    // Milliseconds only: that is what a copy keeps of its time.
    const QDateTime written = QDateTime::fromMSecsSinceEpoch(1798761600123LL, Qt::UTC);
    return {file, written, QByteArray("REM Notes\r\necho \xe2\x82\xac\r\n\0tail\nlf\rcr", 33),
            QStringLiteral("Caf\u00e9 notes")};
}

} // namespace

class TestRecoveryStore : public QObject {
    Q_OBJECT

private slots:
    void comesBackUnderANameOfItsFile_data();
    void comesBackUnderANameOfItsFile();
    void forTheUserAlone();
    void aWriteReplacesAndRemoveRemoves();
    void aFolderNamedInBytesThatAreNoUtf8();
    void whatIsNoCopy_data();
    void whatIsNoCopy();
    void failedWriteKeepsTheCopyBefore();
};

void TestRecoveryStore::comesBackUnderANameOfItsFile_data()
{
    QTest::addColumn<QString>("file");
    QTest::addColumn<QByteArray>("name"); // the name's bytes; empty: spelt by its hash

    QTest::newRow("plain") << "/home/ann/batch/NOTES.BAT"
                           << QByteArray("%2Fhome%2Fann%2Fbatch%2FNOTES.BAT.recovery");
    QTest::newRow("percent signs and slashes stay apart")
        << "/b/a%2Fb/%25.BAT" << QByteArray("%2Fb%2Fa%252Fb%2F%2525.BAT.recovery");
    QTest::newRow("a new file without a name") << "" << QByteArray("new batch file.recovery");
    QTest::newRow("bytes that are no UTF-8")
        << platform::decodePath("/b/caf\xe9.bat") << QByteArray("%2Fb%2Fcaf\xe9.bat.recovery");
    QTest::newRow("too long for one name")
        << "/b/" + QString(300, QLatin1Char('x')) + ".BAT" << QByteArray();
}

void TestRecoveryStore::comesBackUnderANameOfItsFile()
{
    QFETCH(QString, file);
    QFETCH(QByteArray, name);
    QTemporaryDir dir;
    const Store store(dir.filePath("state/kestrova"));
    const Copy copy = sample(file);
    store.write(copy);
    const auto cleanUp = qScopeGuard([&] { store.remove(file); });

    const QList<QByteArray> names = namesIn(store.folder());
    QCOMPARE(names.size(), 1);
    if (!name.isEmpty())
        QCOMPARE(names[0], name);
    else
        QVERIFY2(names[0].startsWith("long-") && names[0].size() < 255, names[0].constData());
    QCOMPARE(platform::encodePath(store.pathFor(file)),
             platform::encodePath(store.folder()) + "/" + names[0]);

    const std::optional<Copy> back = store.read(file);
    QVERIFY(back);
    QCOMPARE(back->file, copy.file);
    QCOMPARE(back->written, copy.written);
    QCOMPARE(back->body, copy.body);
    QCOMPARE(back->description, copy.description);
}

void TestRecoveryStore::forTheUserAlone()
{
    QTemporaryDir dir;
    // A folder that others may read already, and a umask that would let everyone read a new file.
    QVERIFY(QDir().mkpath(dir.filePath("state")));
    QVERIFY(::chmod(QFile::encodeName(dir.filePath("state")).constData(), 0755) == 0);
    const mode_t before = ::umask(0);
    const Store store(dir.filePath("state/kestrova"));
    store.write(sample("/b/A.BAT"));
    ::umask(before);
    QCOMPARE(modeOf(store.folder()), mode_t(0700));
    QCOMPARE(modeOf(store.pathFor("/b/A.BAT")), mode_t(0600));

    // The folder made by someone else's hand, open to all, is closed again at the next write.
    QVERIFY(::chmod(QFile::encodeName(store.folder()).constData(), 0777) == 0);
    store.write(sample("/b/A.BAT"));
    QCOMPARE(modeOf(store.folder()), mode_t(0700));
}

void TestRecoveryStore::aWriteReplacesAndRemoveRemoves()
{
    QTemporaryDir dir;
    const Store store(dir.filePath("kestrova"));
    Copy first = sample("/b/A.BAT");
    store.write(first);
    store.write(sample("/b/B.BAT"));
    Copy second = first;
    second.body = "echo second\r\n";
    second.written = first.written.addSecs(5);
    store.write(second);
    QCOMPARE(store.read("/b/A.BAT")->body, second.body);
    QCOMPARE(store.read("/b/A.BAT")->written, second.written);
    // Nothing left over from the writes: the two copies only.
    QCOMPARE(namesIn(store.folder()).size(), 2);

    store.remove("/b/A.BAT");
    QVERIFY(!store.read("/b/A.BAT"));
    QVERIFY(store.read("/b/B.BAT"));
    store.remove("/b/A.BAT"); // none left: nothing happens
    QVERIFY(!store.read("/b/nothing.BAT"));
}

void TestRecoveryStore::aFolderNamedInBytesThatAreNoUtf8()
{
    // A home folder spelt in Latin-1: the folder, its parent and the copy are all reached by the
    // very bytes, not by a name that UTF-8 would make of them.
    TempDir dir;
    const QByteArray folder = QFile::encodeName(dir.path()) + "/caf\xe9/kestrova";
    const Store store(platform::decodePath(folder));
    store.write(sample("/b/A.BAT"));
    struct stat st;
    QVERIFY(::stat(folder.constData(), &st) == 0);
    QCOMPARE(st.st_mode & 07777, mode_t(0700));
    QCOMPARE(namesIn(store.folder()), QList<QByteArray>{"%2Fb%2FA.BAT.recovery"});
    const std::optional<Copy> back = store.read("/b/A.BAT");
    QVERIFY(back);
    QCOMPARE(back->body, sample("/b/A.BAT").body);
    store.remove("/b/A.BAT");
    QVERIFY(namesIn(store.folder()).isEmpty());
}

void TestRecoveryStore::whatIsNoCopy_data()
{
    QTest::addColumn<int>("cutAt"); // bytes of the real copy kept; -1: replaced by "other"
    QTest::addColumn<QByteArray>("other");

    QTest::newRow("empty") << 0 << QByteArray();
    QTest::newRow("torn in its header") << 12 << QByteArray();
    QTest::newRow("torn in its body") << 120 << QByteArray();
    QTest::newRow("one byte short") << -2 << QByteArray();
    QTest::newRow("a foreign file") << -1 << QByteArray("REM Notes\r\necho\r\n");
    QTest::newRow("a length beyond the end")
        << -1
        << QByteArray("KESTROVA RECOVERY 1\nfile 8\n/b/A.BAT\nwritten 1\n0\ndescription 0\n\nbody "
                      "99\nx\n");
    QTest::newRow("a negative length")
        << -1
        << QByteArray(
               "KESTROVA RECOVERY 1\nfile 8\n/b/A.BAT\nwritten 1\n0\ndescription 0\n\nbody -1\n\n");
    QTest::newRow("bytes after its end") << -3 << QByteArray("x");
    // Another file's copy under this file's name: a collision of long names' hashes.
    QTest::newRow("another file's copy")
        << -1
        << QByteArray(
               "KESTROVA RECOVERY 1\nfile 8\n/b/B.BAT\nwritten 1\n0\ndescription 0\n\nbody 0\n\n");
}

void TestRecoveryStore::whatIsNoCopy()
{
    QFETCH(int, cutAt);
    QFETCH(QByteArray, other);
    QTemporaryDir dir;
    const Store store(dir.filePath("kestrova"));
    store.write(sample("/b/A.BAT"));
    const QString path = store.pathFor("/b/A.BAT");
    const QByteArray whole = readFile(path);
    QByteArray bytes;
    if (cutAt >= 0)
        bytes = whole.left(cutAt);
    else if (cutAt == -2)
        bytes = whole.chopped(1);
    else if (cutAt == -3)
        bytes = whole + other;
    else
        bytes = other;
    writeFile(path, bytes);
    QVERIFY(!store.read("/b/A.BAT"));
}

void TestRecoveryStore::failedWriteKeepsTheCopyBefore()
{
    QTemporaryDir dir;
    const Store store(dir.filePath("kestrova"));
    const Copy before = sample("/b/A.BAT");
    store.write(before);

    // The copy's own place taken by a folder: the rename fails, the old copy is gone, nothing is
    // left behind but what was there.
    const Store blocked(dir.filePath("blocked"));
    QVERIFY(QDir().mkpath(blocked.pathFor("/b/A.BAT")));
    QVERIFY_THROWS_EXCEPTION(platform::PlatformError, blocked.write(before));
    QCOMPARE(namesIn(blocked.folder()),
             QList<QByteArray>{QFileInfo(blocked.pathFor("/b/A.BAT")).fileName().toUtf8()});

    // No folder can be made where a file stands: the earlier copy is still there as it was.
    const Store nowhere(dir.filePath("kestrova/") + QFileInfo(store.pathFor("/b/A.BAT")).fileName()
                        + "/sub");
    QVERIFY_THROWS_EXCEPTION(platform::PlatformError, nowhere.write(sample("/b/A.BAT")));
    const std::optional<Copy> kept = store.read("/b/A.BAT");
    QVERIFY(kept);
    QCOMPARE(kept->body, before.body);
}

QTEST_GUILESS_MAIN(TestRecoveryStore)
#include "test_recovery_store.moc"
