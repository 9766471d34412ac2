// SPDX-License-Identifier: GPL-3.0-or-later
// The atomic writer against real files: what it writes, what it keeps of the old file, and that a
// failure or a kill leaves the old file whole.

#include "platform/errors.h"
#include "platform/files/atomic_write.h"
#include "platform/files/path_codec.h"
#include "kill_rounds.h"
#include "temp_dir.h"
#include "temp_files.h"
#include "thrown.h"
#include "tmpfs_mount.h"
#include "unprivileged.h"

#include <QDir>
#include <QElapsedTimer>
#include <QProcess>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QTest>

#include <csignal>
#include <dirent.h>
#include <fcntl.h>
#include <memory>
#include <sys/stat.h>
#include <sys/types.h>
#include <unistd.h>

using namespace platform;

namespace {

// Every entry of dir, hidden ones included: a temporary file left behind shows here.
QStringList entries(const QString &dir)
{
    return QDir(dir).entryList(
        QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDir::Name);
}

// The permission bits with setuid, setgid and sticky. A failed stat gives mode_t(-1), which no
// masked mode can equal. stat follows a link to its target.
mode_t modeOf(const QString &path)
{
    struct stat st;
    return ::stat(QFile::encodeName(path).constData(), &st) == 0 ? st.st_mode & 07777 : mode_t(-1);
}

mode_t currentUmask()
{
    // The umask can be read only by setting it, so it is set to 0 and put back at once. It belongs
    // to the whole process: a file made by another thread in between would go unmasked.
    const mode_t mask = ::umask(0);
    ::umask(mask);
    return mask;
}

} // namespace

class TestAtomicWrite : public QObject {
    Q_OBJECT

private slots:
    void writesTheBytes_data();
    void writesTheBytes();
    void writesPiecesInOrder();
    void leavesNoDescriptorOpen();
    void keepsModeOwnerAndLinks();
    void nameThatIsNotUtf8_data();
    void nameThatIsNotUtf8();
    void failureLeavesTheOldFile_data();
    void failureLeavesTheOldFile();
    void killedHalfwayLeavesOldOrNew();
    void lockedFolderWritesInPlace_data();
    void lockedFolderWritesInPlace();
};

void TestAtomicWrite::writesTheBytes_data()
{
    QTest::addColumn<QByteArray>("old");
    QTest::addColumn<bool>("oldExists");
    QTest::addColumn<QByteArray>("bytes");
    QTest::newRow("new file") << QByteArray() << false << QByteArray("REM new\r\necho\r\n");
    QTest::newRow("new empty file") << QByteArray() << false << QByteArray();
    QTest::newRow("longer replaced by shorter")
        << QByteArray(5000, 'o') << true << QByteArray("x\r\n");
    QTest::newRow("replaced by nothing") << QByteArray("echo\r\n") << true << QByteArray();
    QTest::newRow("every byte, 3 MB")
        << QByteArray("old") << true << QByteArray::fromHex("00ff0d0a1a").repeated(600000);
    // Written in chunks of some MiB, each sent to the disk as the next is written.
    QTest::newRow("every byte, 21 MB, many chunks")
        << QByteArray(9 << 20, 'o') << true
        << QByteArray::fromHex("00ff0d0a1a01").repeated(3500001);
}

void TestAtomicWrite::writesTheBytes()
{
    QFETCH(QByteArray, old);
    QFETCH(bool, oldExists);
    QFETCH(QByteArray, bytes);
    QTemporaryDir dir;
    const QString path = dir.filePath("RUN.BAT");
    if (oldExists)
        writeFile(path, old);
    writeFileAtomically(path, bytes);
    QCOMPARE(readFile(path), bytes);
    QCOMPARE(entries(dir.path()), QStringList{"RUN.BAT"});
    QVERIFY(fileExists(path));
}

void TestAtomicWrite::writesPiecesInOrder()
{
    QTemporaryDir dir;
    const QString path = dir.filePath("RUN.BAT");
    writeFile(path, "old");
    // Pieces that end short of, on and past the chunk boundaries, and an empty one.
    const QByteArray a = QByteArray::fromHex("0d0a41").repeated((4 << 20) / 3);
    // a is 3 times 1,398,101 = 4,194,303 bytes, one short of 4 MiB, so the two bytes of b lie on
    // either side of that mark.
    const QByteArray b("\r\n");
    // 5 MiB and one byte, more than 4 MiB by itself; after a and b it ends 2 bytes past 9 MiB.
    const QByteArray c = QByteArray::fromHex("ff00").repeated(5 << 19) + "z";
    // The views point into a, b and c, which must live until the call returns. b comes twice, so a
    // piece left out or moved would show.
    const QByteArrayView pieces[] = {a, b, QByteArrayView(), c, b};
    writeFileAtomically(path, pieces);
    QCOMPARE(readFile(path), a + b + c + b);
    QCOMPARE(entries(dir.path()), QStringList{"RUN.BAT"});
}

// The replaced file is let go of on a thread of its own; every descriptor is closed in the end.
void TestAtomicWrite::leavesNoDescriptorOpen()
{
    QTemporaryDir dir;
    // Descriptors on the folder and what is (or was) in it: the pool's threads, started as the
    // first jobs come, hold descriptors of their own, as many as the machine's load makes it start.
    const QString folder = QFileInfo(dir.path()).canonicalFilePath();
    auto openDescriptors = [&] {
        qsizetype n = 0;
        for (const QFileInfo &fd : QDir("/proc/self/fd").entryInfoList(QDir::Files | QDir::System))
            n += fd.symLinkTarget().startsWith(folder) ? 1 : 0;
        return n;
    };
    const QString path = dir.filePath("RUN.BAT");
    writeFile(path, "old");
    const qsizetype before = openDescriptors();
    for (int i = 0; i < 20; ++i)
        writeFileAtomically(path, QByteArray(i * 1000, 'x'));
    QTRY_COMPARE(openDescriptors(), before);
    QCOMPARE(readFile(path), QByteArray(19000, 'x'));
}

void TestAtomicWrite::keepsModeOwnerAndLinks()
{
    QTemporaryDir dir;
    // A new file gets what the umask leaves.
    const QString fresh = dir.filePath("NEW.BAT");
    writeFileAtomically(fresh, "a");
    // With a umask of 022 this is 0644, that is 0666 without the write bits of group and others.
    QCOMPARE(modeOf(fresh), mode_t(0666 & ~currentUmask()));

    // A replaced file keeps its mode, even one the umask would not give.
    for (mode_t mode : {mode_t(0640), mode_t(0755), mode_t(0604)}) {
        // The mode is put into the name in octal, so 0640 makes M640.BAT and each mode has a file
        // of its own.
        const QString path = dir.filePath(QStringLiteral("M%1.BAT").arg(mode, 0, 8));
        writeFile(path, "old");
        // chmod is not cut by the umask, so the old file really has this mode before it is
        // replaced.
        QCOMPARE(::chmod(QFile::encodeName(path).constData(), mode), 0);
        writeFileAtomically(path, "new");
        QCOMPARE(modeOf(path), mode);
        QCOMPARE(readFile(path), QByteArray("new"));
    }

    // Root keeps another user's file theirs.
    if (::geteuid() == 0) {
        const QString theirs = dir.filePath("THEIRS.BAT");
        writeFile(theirs, "old");
        // chown takes bare numbers, so no account with these ids has to exist. A file newly made
        // by root would belong to root, which is how a lost owner would show.
        QCOMPARE(::chown(QFile::encodeName(theirs).constData(), 4321, 4322), 0);
        writeFileAtomically(theirs, "new");
        struct stat st;
        QCOMPARE(::stat(QFile::encodeName(theirs).constData(), &st), 0);
        QCOMPARE(st.st_uid, uid_t(4321));
        QCOMPARE(st.st_gid, gid_t(4322));
    }

    // A link stays a link; the file it names gets the bytes.
    QDir(dir.path()).mkdir("real");
    const QString target = dir.filePath("real/TARGET.BAT");
    writeFile(target, "old");
    const QString link = dir.filePath("LINK.BAT");
    // The link's text is relative and resolves from the folder the link is in, not from the
    // current directory.
    QVERIFY(QFile::link("real/TARGET.BAT", link));
    writeFileAtomically(link, "through the link");
    QVERIFY(QFileInfo(link).isSymLink());
    QCOMPARE(readFile(target), QByteArray("through the link"));
    QCOMPARE(entries(dir.filePath("real")), QStringList{"TARGET.BAT"});
}

void TestAtomicWrite::nameThatIsNotUtf8_data()
{
    QTest::addColumn<QByteArray>("file");  // in the temporary folder
    QTest::addColumn<QByteArray>("other"); // another name of it, written through; empty: none
    // The other name a hard link (the file then written in place), else a symbolic link.
    QTest::addColumn<bool>("hardLink");
    QTest::newRow("the file's name") << QByteArray("caf\xe9.bat") << QByteArray() << false;
    QTest::newRow("the folder's name")
        << QByteArray("d\xe9p\xf4t/RUN.BAT") << QByteArray() << false;
    QTest::newRow("a link and its target")
        << QByteArray("d\xe9p\xf4t/caf\xe9.bat") << QByteArray("lien\xe9.bat") << false;
    QTest::newRow("a hard link") << QByteArray("d\xe9p\xf4t/caf\xe9.bat")
                                 << QByteArray("d\xe9p\xf4t/autre\xe9.bat") << true;
}

void TestAtomicWrite::nameThatIsNotUtf8()
{
    QFETCH(QByteArray, file);
    QFETCH(QByteArray, other);
    QFETCH(bool, hardLink);
    TempDir dir;
    const QByteArray root = QFile::encodeName(dir.path()) + '/';
    if (file.contains('/'))
        makeNativeDirectory(root + file.left(file.indexOf('/')));
    writeNativeFile(root + file, "old");
    QByteArray written = root + file;
    if (!other.isEmpty()) {
        written = root + other;
        QCOMPARE(hardLink ? ::link((root + file).constData(), written.constData())
                          : ::symlink((root + file).constData(), written.constData()),
                 0);
    }
    writeFileAtomically(decodePath(written), "new");

    const auto bytesOf = [](const QByteArray &native) {
        QByteArray bytes(16, '\0');
        const int fd = ::open(native.constData(), O_RDONLY);
        const ssize_t n = fd >= 0 ? ::read(fd, bytes.data(), size_t(bytes.size())) : -1;
        if (fd >= 0)
            ::close(fd);
        return n < 0 ? QByteArray("<missing>") : bytes.left(n);
    };
    QCOMPARE(bytesOf(root + file), QByteArray("new"));
    QCOMPARE(bytesOf(written), QByteArray("new"));
    struct stat st;
    QCOMPARE(::lstat(written.constData(), &st), 0);
    QCOMPARE(S_ISLNK(st.st_mode), !other.isEmpty() && !hardLink);
    QCOMPARE(st.st_nlink, nlink_t(hardLink ? 2 : 1));
    // No temporary file left beside the file written.
    const QByteArray folder = (root + file).left((root + file).lastIndexOf('/'));
    int names = 0;
    if (DIR *d = ::opendir(folder.constData())) {
        while (const dirent *entry = ::readdir(d))
            names += qstrcmp(entry->d_name, ".") != 0 && qstrcmp(entry->d_name, "..") != 0;
        ::closedir(d);
    }
    QCOMPARE(names, hardLink ? 2 : 1);
}

void TestAtomicWrite::failureLeavesTheOldFile_data()
{
    QTest::addColumn<QString>("how");
    QTest::addColumn<int>("error");
    QTest::newRow("read-only file") << "read-only file" << int(ERR_PERMISSION_DENIED);
    QTest::newRow("read-only directory, new file")
        << "read-only directory, new file" << int(ERR_PERMISSION_DENIED);
    QTest::newRow("directory vanished") << "directory vanished" << int(ERR_PATH_NOT_FOUND);
    QTest::newRow("a directory in its place") << "directory" << int(ERR_PATH_FILE_ACCESS);
    QTest::newRow("a pipe in its place") << "pipe" << int(ERR_PATH_FILE_ACCESS);
    QTest::newRow("full disk") << "full disk" << int(ERR_DISK_FULL);
    QTest::newRow("full disk, chunks already on it")
        << "full disk, later chunk" << int(ERR_DISK_FULL);
    QTest::newRow("read-only file system") << "read-only file system" << int(ERR_PERMISSION_DENIED);
    QTest::newRow("empty name") << "empty name" << int(ERR_BAD_FILE_NAME);
}

void TestAtomicWrite::failureLeavesTheOldFile()
{
    QFETCH(QString, how);
    QFETCH(int, error);
    QTemporaryDir root;
    const QString dir = root.filePath("batch");
    QVERIFY(QDir().mkdir(dir));
    std::unique_ptr<TmpfsMount> disk;
    if (how.startsWith("full disk") || how == "read-only file system") {
        disk = std::make_unique<TmpfsMount>(dir,
                                            how == "full disk, later chunk" ? 10 << 20 : 64 * 1024);
        if (!disk->mounted())
            QSKIP(qPrintable(disk->why()));
    }
    QString path = dir + "/RUN.BAT";
    const QByteArray old("REM old\r\necho old\r\n");
    if (how != "read-only directory, new file")
        writeFile(path, old);
    QByteArray bytes("REM new\r\necho new\r\n");
    bool unprivileged = false;

    if (how == "read-only file") {
        QVERIFY(QFile::setPermissions(path, QFileDevice::ReadOwner));
        unprivileged = true;
    } else if (how.startsWith("read-only directory")) {
        QVERIFY(QFile::setPermissions(dir, QFileDevice::ReadOwner | QFileDevice::ExeOwner));
        unprivileged = true;
    } else if (how == "directory vanished") {
        QVERIFY(QDir(dir).removeRecursively());
    } else if (how == "directory") {
        QVERIFY(QFile::remove(path));
        QVERIFY(QDir().mkdir(path));
    } else if (how == "pipe") {
        QVERIFY(QFile::remove(path));
        QCOMPARE(::mkfifo(QFile::encodeName(path).constData(), 0600), 0);
    } else if (how == "full disk") {
        bytes = QByteArray(200 * 1024, 'x');
    } else if (how == "full disk, later chunk") {
        bytes = QByteArray(16 << 20, 'x');
    } else if (how == "read-only file system") {
        QVERIFY(disk->makeReadOnly());
    } else if (how == "empty name") {
        path.clear();
    }

    int thrown = -1;
    auto attempt = [&] { thrown = thrownNumber([&] { writeFileAtomically(path, bytes); }); };
    if (unprivileged)
        QVERIFY(runWithoutCapabilities(attempt));
    else
        attempt();
    QFile::setPermissions(dir,
                          QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    QCOMPARE(thrown, error);

    if (how == "directory vanished") {
        QVERIFY(!QFileInfo::exists(dir));
    } else if (how == "read-only directory, new file") {
        QCOMPARE(entries(dir), QStringList());
    } else if (how == "directory" || how == "pipe") {
        QCOMPARE(entries(dir), QStringList{"RUN.BAT"});
    } else if (how != "empty name") {
        QCOMPARE(readFile(path), old);
        QCOMPARE(entries(dir), QStringList{"RUN.BAT"}); // no temporary file left
    }
}

// A writer killed at any moment leaves the old file or the new one, whole, and never a mixture.
void TestAtomicWrite::killedHalfwayLeavesOldOrNew()
{
    QTemporaryDir dir;
    const QString path = dir.filePath("BIG.BAT");
    constexpr qint64 size = 24 * 1024 * 1024;
    const QByteArray oldBytes(size, 'o');
    writeFile(path, oldBytes);

    auto startWriter = [&](QProcess &p, char byte) {
        p.start(QStringLiteral(ATOMIC_WRITE_CHILD),
                {path, QString::number(size + 1), QString(QChar(byte))});
        QVERIFY2(p.waitForStarted(), qPrintable(p.errorString()));
    };
    // How long a whole write takes here, so that the kills fall inside one.
    QElapsedTimer clock;
    clock.start();
    {
        QProcess p;
        startWriter(p, 'w');
        QVERIFY(p.waitForFinished(60000));
        QCOMPARE(p.exitCode(), 0);
    }
    const int whole = int(qMax<qint64>(clock.elapsed(), 5));
    writeFile(path, oldBytes);

    const KillRounds tally = killDuringWrites(
        20, whole, path, oldBytes,
        [&](QProcess &p, int round) { startWriter(p, char('a' + round)); },
        [&](int round) { return QByteArray(size + 1, char('a' + round)); });
    if (QTest::currentTestFailed())
        return;
    qInfo("whole write %d ms; %d of 20 killed; %d kept the old file, %d hold the new one", whole,
          tally.killed, tally.old, tally.replaced);
    QVERIFY(tally.killed > 0);
}

void TestAtomicWrite::lockedFolderWritesInPlace_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<bool>("fullDisk");
    QTest::addColumn<int>("error");
    QTest::addColumn<bool>("hardLink"); // an open folder, the file with a second name in it
    QTest::newRow("longer") << QByteArray("REM new\r\necho new and longer\r\n") << false << -1
                            << false;
    QTest::newRow("shorter") << QByteArray("REM n\r\n") << false << -1 << false;
    QTest::newRow("empty") << QByteArray() << false << -1 << false;
    QTest::newRow("more than the disk holds")
        << QByteArray(200 * 1024, 'x') << true << int(ERR_DISK_FULL) << false;
    QTest::newRow("a second hard link, longer")
        << QByteArray("REM new\r\necho new and longer\r\n") << false << -1 << true;
    QTest::newRow("a second hard link, shorter") << QByteArray("REM n\n") << false << -1 << true;
    QTest::newRow("a second hard link, more than the disk holds")
        << QByteArray(200 * 1024, 'x') << true << int(ERR_DISK_FULL) << true;
}

// A folder that takes no new entry (read-only, immutable, a share) holding a file that may be
// written: no temporary file can stand beside it, so the file is written where it is. So is a file
// with a second name (a hard link): a new file renamed over one name would leave the other with
// the old text.
void TestAtomicWrite::lockedFolderWritesInPlace()
{
    QFETCH(QByteArray, bytes);
    QFETCH(bool, fullDisk);
    QFETCH(int, error);
    QFETCH(bool, hardLink);
    QTemporaryDir root;
    const QString dir = root.filePath("batch");
    QVERIFY(QDir().mkdir(dir));
    std::unique_ptr<TmpfsMount> disk;
    if (fullDisk) {
        disk = std::make_unique<TmpfsMount>(dir, 64 * 1024);
        if (!disk->mounted())
            QSKIP(qPrintable(disk->why()));
    }
    const QString path = dir + "/RUN.BAT";
    const QByteArray old("REM old\r\necho old, and a line or two\r\n");
    writeFile(path, old);
    QVERIFY(QFile::setPermissions(path, QFileDevice::ReadOwner | QFileDevice::WriteOwner
                                            | QFileDevice::ReadGroup));
    if (fullDisk) {
        QFile filler(dir + "/FILLER");
        QVERIFY(filler.open(QIODevice::WriteOnly));
        const QByteArray block(1024, 'f');
        while (filler.write(block) == block.size() && filler.flush()) { }
    }
    const QString other = dir + "/OTHER.BAT";
    if (hardLink)
        QCOMPARE(::link(QFile::encodeName(path).constData(), QFile::encodeName(other).constData()),
                 0);
    struct stat before;
    QCOMPARE(::stat(QFile::encodeName(path).constData(), &before), 0);
    if (!hardLink)
        QVERIFY(QFile::setPermissions(dir, QFileDevice::ReadOwner | QFileDevice::ExeOwner));

    int thrown = 0;
    QVERIFY(runWithoutCapabilities(
        [&] { thrown = thrownNumber([&] { writeFileAtomically(path, bytes); }); }));
    QVERIFY(QFile::setPermissions(dir, QFileDevice::ReadOwner | QFileDevice::WriteOwner
                                           | QFileDevice::ExeOwner));
    QCOMPARE(thrown, error);
    QCOMPARE(readFile(path), error < 0 ? bytes : old);
    struct stat after;
    QCOMPARE(::stat(QFile::encodeName(path).constData(), &after), 0);
    QCOMPARE(after.st_ino, before.st_ino);
    QCOMPARE(after.st_mode, before.st_mode);
    QStringList expected{"RUN.BAT"};
    if (fullDisk)
        expected.prepend("FILLER");
    if (hardLink) {
        // Every name sees the same bytes, and the names are still one file.
        QCOMPARE(readFile(other), readFile(path));
        QCOMPARE(after.st_nlink, nlink_t(2));
        expected.append("OTHER.BAT");
    }
    expected.sort();
    QCOMPARE(entries(dir), expected);
}

QTEST_GUILESS_MAIN(TestAtomicWrite)
#include "test_atomic_write.moc"
