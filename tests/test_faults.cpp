// SPDX-License-Identifier: GPL-3.0-or-later
// Faults from outside while the program works: a settings file that cannot be read or written, a
// batch directory or a listed file that goes away, and file names that would mean something to a
// shell. Each case checks what the user is told and what is on disk afterwards.

#include "directory_fixture.h"
#include "expected_report.h"
#include "kill_rounds.h"
#include "proc_stats.h"
#include "second_writer.h"
#include "tmpfs_mount.h"
#include "editor/formedit.h"
#include "main_window/batch_directory_watch.h"
#include "platform/files/directory_watch.h"
#include "platform/errors.h"
#include "platform/files/codepage.h"
#include "platform/files/current_directory.h"
#include "platform/files/path_codec.h"
#include "platform/linux/linux_platform.h"
#include "platform/look/look.h"
#include "settings_record.h"

#include <QtTest>
#include <QApplication>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QProcess>
#include <QRandomGenerator>
#include <QThread>

#include <dirent.h>
#include <fcntl.h>
#include <ftw.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

namespace {

// Files by their bytes: QFile would lose the bytes of a name that is not UTF-8.
QByteArray native(const QString &path)
{
    return platform::encodePath(path);
}

void writeRaw(const QString &path, const QByteArray &bytes)
{
    const int fd = ::open(native(path).constData(), O_WRONLY | O_CREAT | O_TRUNC, 0666);
    QVERIFY2(fd >= 0, qPrintable(platform::displayPath(path)));
    QCOMPARE(::write(fd, bytes.constData(), size_t(bytes.size())), ssize_t(bytes.size()));
    ::close(fd);
}

QByteArray readRaw(const QString &path)
{
    const int fd = ::open(native(path).constData(), O_RDONLY);
    if (fd < 0)
        return QByteArray("<missing>");
    QByteArray out;
    char buffer[4096];
    ssize_t n;
    while ((n = ::read(fd, buffer, sizeof buffer)) > 0)
        out.append(buffer, n);
    ::close(fd);
    return out;
}

bool isLink(const QString &path)
{
    struct stat st;
    return ::lstat(native(path).constData(), &st) == 0 && S_ISLNK(st.st_mode);
}

bool exists(const QString &path)
{
    struct stat st;
    return ::lstat(native(path).constData(), &st) == 0;
}

// How many entries a directory holds, counted by their bytes.
int entryCount(const QString &dir)
{
    DIR *d = ::opendir(native(dir).constData());
    if (!d)
        return -1;
    int n = 0;
    while (const dirent *e = ::readdir(d)) {
        if (std::strcmp(e->d_name, ".") != 0 && std::strcmp(e->d_name, "..") != 0)
            ++n;
    }
    ::closedir(d);
    return n;
}

// Removes everything under dir by its bytes, which QTemporaryDir cannot do for a name that is not
// UTF-8.
void removeContents(const QString &dir)
{
    ::nftw(
        native(dir).constData(),
        [](const char *path, const struct stat *, int, FTW *at) {
            return at->level > 0 ? ::remove(path) : 0;
        },
        16, FTW_DEPTH | FTW_PHYS);
}

// The scripted platform, except that Run starts programs as the real backend does.
struct Platform : FakePlatform {
    bool realStart = false;
    bool realSaveAs = false; // the Save As dialog of the real backend, driven by the test
    void ShowSave(platform::CommonDialog &dialog) override
    {
        if (!realSaveAs)
            return FakePlatform::ShowSave(dialog);
        saveAsDialogs.append(dialog);
        platform::LinuxPlatform(QStringLiteral("KESTROVA")).ShowSave(dialog);
    }
    qint64 StartProgram(const QString &name, int windowMode) override
    {
        if (!realStart)
            return FakePlatform::StartProgram(name, windowMode);
        programsStarted.append({name, windowMode, pointerCodes});
        return platform::LinuxPlatform(QStringLiteral("KESTROVA")).StartProgram(name, windowMode);
    }
};

// A DOSBox of our own first on the PATH, for as long as the object lives: it notes its arguments,
// one NUL after each, and runs nothing.
class RecordingDosBox {
public:
    explicit RecordingDosBox(const QString &folder)
        : bin_(folder + "/bin"), args_(folder + "/dosbox-args"), savedPath_(qgetenv("PATH"))
    {
        QDir().mkpath(bin_);
        // Written aside and renamed, so the file is whole once it exists.
        writeRaw(bin_ + "/dosbox",
                 "#!/bin/sh\nprintf '%s\\0' \"$@\" > \"$KESTROVA_DOSBOX_ARGS.part\"\n"
                 "mv \"$KESTROVA_DOSBOX_ARGS.part\" \"$KESTROVA_DOSBOX_ARGS\"\n");
        ::chmod(native(bin_ + "/dosbox").constData(), 0755);
        qputenv("KESTROVA_DOSBOX_ARGS", native(args_));
        qputenv("PATH", native(bin_) + ":" + savedPath_);
    }
    ~RecordingDosBox() { qputenv("PATH", savedPath_); }
    // The arguments it was started with, once it has written them; empty when it never ran.
    QByteArrayList arguments(int waitMs) const
    {
        QElapsedTimer clock;
        clock.start();
        while (!exists(args_) && clock.elapsed() < waitMs)
            QTest::qWait(10);
        QTest::qWait(50); // a start that should not have happened, given a moment to show
        QByteArray bytes = readRaw(args_);
        if (bytes == "<missing>")
            return {};
        bytes.chop(1);
        return bytes.split('\0');
    }

private:
    QString bin_, args_;
    QByteArray savedPath_;
};

// A Windows directory and a batch directory in a tree that anyone may enter, the main window made
// by each test once it has laid out the files.
struct Desk {
    QTemporaryDir root;
    QString winDir = root.filePath("config/kestrova");
    QString batchDir = root.filePath("batch");
    QString ini = winDir + "/kestrova.inf";
    Platform fake;
    std::unique_ptr<formBatch> main;
    QString startDir = QDir::currentPath();

    Desk()
    {
        fixture::makeDir(winDir);
        fixture::makeDir(batchDir);
        for (const QString &dir : {root.path(), root.filePath("config"), winDir, batchDir})
            ::chmod(QFile::encodeName(dir).constData(), 0777);
        fake.windowsDirectory = QFile::encodeName(winDir);
        resetGlobals();
    }
    ~Desk()
    {
        QList<QPointer<QWidget>> editors;
        for (QWidget *w : QApplication::topLevelWidgets()) {
            if (qobject_cast<formEditor *>(w))
                editors << w;
        }
        qDeleteAll(editors);
        main.reset();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QDir::setCurrent(startDir);
        removeContents(root.path());
    }
    QString file(const QString &name) const { return batchDir + "/" + name; }
    // Writable by anyone, so that a test dropping its privileges fails only where it means to.
    void storeBatchDir()
    {
        writeRaw(ini, settingsRecord(native(batchDir + "/"), false));
        ::chmod(native(ini).constData(), 0666);
    }
    void open() { main = std::make_unique<formBatch>(); }
    QStringList texts() const
    {
        QStringList t;
        for (const auto &box : fake.msgBoxes)
            t << box.text;
        return t;
    }
    // Highlights name as a click would.
    void highlight(const QString &name)
    {
        const int index = int(entries(main->fileBatch).indexOf(name));
        QVERIFY2(index >= 0, qPrintable(platform::displayPath(name)));
        main->fileBatch->setListIndex(index);
    }
    // Chooses directory in the chooser opened by cmdUpdate, as a person would.
    void changeTo(const QString &directory)
    {
        fixture::whenChooserOpens([directory](formSetup &d) {
            d.dirSetup->setPath(directory);
            QTest::mouseClick(d.cmdOKSetup, Qt::LeftButton);
        });
        main->cmdUpdate->click();
    }
};

// Fills the file system that holds folder until not one more byte fits.
void fillUp(const QString &folder)
{
    const int fd = ::open(native(folder + "/filler").constData(), O_WRONLY | O_CREAT, 0644);
    QVERIFY(fd >= 0);
    const QByteArray block(4096, 'f');
    while (::write(fd, block.constData(), size_t(block.size())) > 0) { }
    while (::write(fd, "f", 1) > 0) { }
    ::close(fd);
}

// What a name is set up as in the batch directory.
enum class Kind {
    File,
    LinkOut
};

} // namespace

Q_DECLARE_METATYPE(Kind)

class TestFaults : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanup();

    void settingsFileThatCannotBeRead_data();
    void settingsFileThatCannotBeRead();
    void settingsFileThatCannotBeWritten_data();
    void settingsFileThatCannotBeWritten();

    void readOnlyBatchDirectoryOrFile_data();
    void readOnlyBatchDirectoryOrFile();

    void batchDirectoryGoesAway_data();
    void batchDirectoryGoesAway();
    void batchDirectoryComesBack_data();
    void batchDirectoryComesBack();
    void listedFileRemoved_data();
    void listedFileRemoved();

    void killedDuringSaveLeavesOldOrNew();

    void noRegularFile_data();
    void noRegularFile();
    void largeFileKeepsTheWindowAnswering();
    void newHighlightAbandonsTheSearch();
    void searchGoesOnWhereTheHighlightStopped_data();
    void searchGoesOnWhereTheHighlightStopped();
    void viewAndEditWaitForTheSearch_data();
    void viewAndEditWaitForTheSearch();
    void endlessDescriptionLineInBoundedMemory();
    void sixtyMegabyteLine();

    void relativeDirectoryRecord();
    void lockedFolderSave_data();
    void lockedFolderSave();
    void fileReplacedWhileEditing_data();
    void fileReplacedWhileEditing();
    void secondWriterBeforeSave_data();
    void secondWriterBeforeSave();
    void overTheLimitRefusedAtOnce_data() { viewAndEditWaitForTheSearch_data(); }
    void overTheLimitRefusedAtOnce();
    void saveAsTypedNameOfAnotherCase();

    void hostileNameHighlightAndView_data() { hostileNames(); }
    void hostileNameHighlightAndView();
    void hostileNameEditAndSave_data() { hostileNames(); }
    void hostileNameEditAndSave();
    void hostileNameSaveAs_data() { hostileNames(); }
    void hostileNameSaveAs();
    void hostileNameRun_data() { hostileNames(); }
    void hostileNameRun();
    void hostileNameDelete_data() { hostileNames(); }
    void hostileNameDelete();
    void hostileNamePif_data() { hostileNames(); }
    void hostileNamePif();
    void hostileNameDirectoryChange_data() { hostileNames(); }
    void hostileNameDirectoryChange();

private:
    static void hostileNames();
    // Lays out the row's file (and the decoys a wrong reading of its name would reach) and opens
    // the main window with it highlighted.
    void layOut(Desk &desk, const QString &name, Kind kind);
    // The decoys and the file outside the directory are as they were laid out.
    void verifyOthersUntouched(const Desk &desk);

    QString startDir_;
    QStringList decoys_;
};

void TestFaults::initTestCase()
{
    startDir_ = QDir::currentPath();
    platform::applyClassicLook(*qApp);
}

void TestFaults::cleanup()
{
    QDir::setCurrent(startDir_);
}

// ---- The settings file ----

void TestFaults::settingsFileThatCannotBeRead_data()
{
    // How the settings file stands at start-up, and what lblPath then shows: the window opens in
    // every case, without a message.
    QTest::addColumn<QString>("how");
    QTest::addColumn<QString>("path"); // @ for the batch directory
    // A file that may be read but not written is read all the same, so the window agrees with it.
    QTest::newRow("read-only") << "read-only"
                               << "@/";
    QTest::newRow("a directory in its place") << "directory"
                                              << " ";
    QTest::newRow("a link into a missing folder") << "dangling link, no folder"
                                                  << " ";
    // A settings file kept elsewhere behind a link, as dotfile managers do: made where the link
    // points, and the link stays.
    QTest::newRow("a link to a file not made yet") << "dangling link"
                                                   << "";
    QTest::newRow("empty") << "empty"
                           << "";
}

void TestFaults::settingsFileThatCannotBeRead()
{
    QFETCH(QString, how);
    QFETCH(QString, path);
    Desk desk;
    touch(desk.file("A.BAT"));
    const QString elsewhere =
        desk.root.filePath(how == "dangling link" ? "kept.inf" : "gone/kept.inf");
    std::optional<fixture::Unprivileged> asUser;
    if (how == "read-only") {
        desk.storeBatchDir();
        fixture::setMode(desk.ini, 0444);
        asUser.emplace();
    } else if (how == "directory") {
        fixture::makeDir(desk.ini);
    } else if (how.startsWith("dangling link")) {
        QVERIFY(::symlink(native(elsewhere).constData(), native(desk.ini).constData()) == 0);
    } else {
        writeRaw(desk.ini, QByteArray());
    }
    const QByteArray before = readRaw(desk.ini);
    desk.open();
    asUser.reset();

    QCOMPARE(desk.texts(), QStringList());
    path.replace("@", desk.batchDir);
    QCOMPARE(desk.main->lblPath->text(), path);
    if (how == "read-only") {
        QCOMPARE(desk.main->fileBatch->list(0), QStringLiteral("A.BAT"));
        QCOMPARE(readRaw(desk.ini), before);
        struct stat st;
        QCOMPARE(::stat(native(desk.ini).constData(), &st), 0);
        QCOMPARE(st.st_mode & 07777, mode_t(0444));
    } else if (how == "directory") {
        QVERIFY(QFileInfo(desk.ini).isDir());
        QCOMPARE(QDir(desk.ini).entryList(QDir::AllEntries | QDir::NoDotAndDotDot), QStringList());
    } else if (how == "dangling link") {
        QVERIFY(isLink(desk.ini));
        QCOMPARE(readRaw(elsewhere), QByteArray());
    } else if (how.startsWith("dangling link")) {
        QVERIFY(isLink(desk.ini));
        QVERIFY(!exists(desk.root.filePath("gone")));
    } else {
        QCOMPARE(readRaw(desk.ini), QByteArray());
    }
}

void TestFaults::settingsFileThatCannotBeWritten_data()
{
    // The settings file as it stands when the user chooses a new directory, and the error the
    // change and then its undoing report. The read-only file is in test_directory_change.
    QTest::addColumn<QString>("how");
    QTest::addColumn<int>("error");
    QTest::newRow("a directory in its place") << "directory" << int(platform::ERR_PATH_FILE_ACCESS);
    QTest::newRow("a link into a missing folder")
        << "dangling link" << int(platform::ERR_FILE_NOT_FOUND);
    QTest::newRow("disk full") << "full" << int(platform::ERR_DISK_FULL);
}

void TestFaults::settingsFileThatCannotBeWritten()
{
    QFETCH(QString, how);
    QFETCH(int, error);
    Desk desk;
    const QString target = desk.root.filePath("new");
    fixture::makeDir(target);
    touch(target + "/NEW.BAT");
    std::unique_ptr<TmpfsMount> disk;
    if (how == "directory") {
        fixture::makeDir(desk.ini);
    } else if (how == "dangling link") {
        QVERIFY(::symlink(native(desk.root.filePath("gone/kept.inf")).constData(),
                          native(desk.ini).constData())
                == 0);
    } else {
        // The first start made the settings file empty; the disk has filled since.
        disk = std::make_unique<TmpfsMount>(desk.winDir);
        if (!disk->mounted()) {
            if (::geteuid() == 0)
                QFAIL(qPrintable(disk->why()));
            QSKIP(qPrintable(disk->why()));
        }
        writeRaw(desk.ini, QByteArray());
        fillUp(desk.winDir);
    }
    const QByteArray filler = how == "full" ? readRaw(desk.winDir + "/filler") : QByteArray();
    desk.open();
    QCOMPARE(desk.texts(), QStringList());

    desk.changeTo(target);

    // Told twice: the change failed, and so did putting the old (empty) directory back.
    QCOMPARE(desk.texts(), (QStringList{expectedReport(error), expectedReport(error)}));
    QCOMPARE(BatchPath, QString());
    QCOMPARE(desk.main->lblPath->text(), QString());
    if (how == "directory") {
        QVERIFY(QFileInfo(desk.ini).isDir());
        QCOMPARE(QDir(desk.ini).entryList(QDir::AllEntries | QDir::NoDotAndDotDot), QStringList());
    } else if (how == "dangling link") {
        QVERIFY(isLink(desk.ini));
        QVERIFY(!exists(desk.root.filePath("gone")));
    } else {
        QCOMPARE(readRaw(desk.ini), QByteArray());
        QCOMPARE(readRaw(desk.winDir + "/filler"), filler);
    }
    QVERIFY(exists(target + "/NEW.BAT"));
}

// ---- A batch directory or batch file that may not be written ----

void TestFaults::readOnlyBatchDirectoryOrFile_data()
{
    // What is read-only (for a user without privileges, which the test becomes), the command, what
    // the user is told, and whether the file is still there afterwards.
    QTest::addColumn<QString>("readOnly");
    QTest::addColumn<QString>("command");
    QTest::addColumn<QStringList>("told");
    QTest::addColumn<bool>("kept");
    const QString ask = "Delete @?";
    const QString denied = expectedReport(platform::ERR_PERMISSION_DENIED);
    QTest::newRow("directory, Delete") << "directory"
                                       << "delete" << QStringList{ask, denied} << true;
    QTest::newRow("directory, Save") << "directory"
                                     << "save" << QStringList{denied} << true;
    QTest::newRow("file, Save") << "file"
                                << "save" << QStringList{denied} << true;
    QTest::newRow("file, View") << "file"
                                << "view" << QStringList{} << true;
    // Whether a name may go is its directory's to say, as everywhere on Linux; the user was asked.
    QTest::newRow("file, Delete") << "file"
                                  << "delete" << QStringList{ask} << false;
}

void TestFaults::readOnlyBatchDirectoryOrFile()
{
    QFETCH(QString, readOnly);
    QFETCH(QString, command);
    QFETCH(QStringList, told);
    QFETCH(bool, kept);
    Desk desk;
    const QByteArray old("REM old\r\necho old\r\n");
    writeRaw(desk.file("RUN.BAT"), old);
    desk.storeBatchDir();
    desk.open();
    desk.highlight("RUN.BAT");
    fixture::setMode(readOnly == "directory" ? desk.batchDir : desk.file("RUN.BAT"),
                     readOnly == "directory" ? 0555 : 0444);
    {
        fixture::Unprivileged asUser;
        if (command == "delete") {
            desk.main->cmdDelete->click();
        } else {
            desk.main->cmdEdit->click();
            QVERIFY(forms::formEditor);
            QCOMPARE(forms::formEditor->txtEdit->text(), QString::fromLatin1(old));
            if (command == "save") {
                forms::formEditor->txtEdit->setText(QStringLiteral("echo new\r\n"));
                QTest::mouseClick(forms::formEditor->cmdSave, Qt::LeftButton);
                QVERIFY(forms::formEditor->isVisible()); // the text stays for another try
            }
        }
    }
    fixture::setMode(desk.batchDir, 0777);
    told.replaceInStrings("@", desk.file("RUN.BAT"));
    QCOMPARE(desk.texts(), told);
    QCOMPARE(readRaw(desk.file("RUN.BAT")), kept ? old : QByteArray("<missing>"));
    QCOMPARE(entryCount(desk.batchDir), kept ? 1 : 0); // no temporary file left
}

// ---- Files and directories that go away ----

void TestFaults::batchDirectoryGoesAway_data()
{
    // The batch directory is removed or renamed by another program while the window lists it;
    // then the user gives a command on the file highlighted before.
    QTest::addColumn<QString>("how");
    QTest::addColumn<QString>("command");
    QTest::addColumn<QStringList>("told"); // the message boxes, in turn
    const QString removed = "removed", renamed = "renamed";
    const QString gone = expectedReport(platform::ERR_PATH_NOT_FOUND);
    const QString ask = "Delete @/A.BAT?";
    for (const QString &how : {removed, renamed}) {
        const QByteArray h = how.toLatin1();
        QTest::newRow(h + ", highlight") << how << "highlight" << QStringList{};
        QTest::newRow(h + ", View") << how << "view" << QStringList{gone};
        QTest::newRow(h + ", Edit") << how << "edit" << QStringList{gone};
        QTest::newRow(h + ", Delete") << how << "delete" << QStringList{ask, gone};
        // Run names the file in the directory the list shows, as every command does: a directory
        // under its new name is no longer the one listed.
        QTest::newRow(h + ", Run") << how << "run" << QStringList{gone};
    }
}

void TestFaults::batchDirectoryGoesAway()
{
    QFETCH(QString, how);
    QFETCH(QString, command);
    QFETCH(QStringList, told);
    Desk desk;
    writeRaw(desk.file("A.BAT"), "REM alpha\r\n");
    writeRaw(desk.file("B.BAT"), "REM beta\r\n");
    desk.storeBatchDir();
    desk.open();
    desk.highlight("A.BAT");
    QCOMPARE(desk.main->lblDescription->caption(), QStringLiteral("alpha"));
    const QString moved = desk.root.filePath("moved");
    RecordingDosBox dosbox(desk.root.path());
    desk.fake.realStart = true;

    if (how == "removed")
        QVERIFY(QDir(desk.batchDir).removeRecursively());
    else
        QVERIFY(QDir().rename(desk.batchDir, moved));

    if (command == "highlight")
        desk.main->fileBatch->setListIndex(1);
    else if (command == "view")
        desk.main->cmdView->click();
    else if (command == "edit")
        desk.main->cmdEdit->click();
    else if (command == "delete")
        desk.main->cmdDelete->click();
    else
        desk.main->cmdRunBatch->click();

    told.replaceInStrings("@", desk.batchDir);
    QCOMPARE(desk.texts(), told);
    QCOMPARE(desk.main->lblDescription->caption(), QStringLiteral("alpha"));
    QVERIFY(!forms::formEditor);
    QCOMPARE(desk.main->windowState(), Qt::WindowNoState);
    QCOMPARE(exists(desk.batchDir), false);
    if (how == "renamed") {
        // Nothing in the renamed directory was touched.
        QCOMPARE(readRaw(moved + "/A.BAT"), QByteArray("REM alpha\r\n"));
        QCOMPARE(readRaw(moved + "/B.BAT"), QByteArray("REM beta\r\n"));
    }
    QCOMPARE(dosbox.arguments(0), QByteArrayList());
}

void TestFaults::batchDirectoryComesBack_data()
{
    // What another program does to the batch directory while the window lists it, and then undoes;
    // whether the list is empty meanwhile.
    QTest::addColumn<QString>("how");
    QTest::addColumn<bool>("emptyMeanwhile");
    // Done at once after the listing, before the watching has begun.
    QTest::addColumn<bool>("early");
    QTest::newRow("removed, made again") << "removed" << true << false;
    QTest::newRow("renamed away and back") << "renamed" << true << false;
    QTest::newRow("chmod 000, then readable again") << "chmod" << true << false;
    QTest::newRow("inotify watches exhausted") << "no watches" << false << false;
    QTest::newRow("removed before the watch begins") << "removed" << true << true;
    QTest::newRow("renamed away before the watch begins") << "renamed" << true << true;
    QTest::newRow("chmod 000 before the watch begins") << "chmod" << true << true;
}

// The list agrees with the disk throughout, says nothing, and follows the directory again after.
void TestFaults::batchDirectoryComesBack()
{
    QFETCH(QString, how);
    QFETCH(bool, emptyMeanwhile);
    QFETCH(bool, early);
    // With room for a poll of the directory and a loaded machine.
    const int within =
        platform::DirectoryWatch::pollMilliseconds + BatchDirectoryWatch::settleMilliseconds + 3000;
    struct Restore {
        ~Restore() { platform::DirectoryWatch::setAddWatch(nullptr); }
    } restore;
    if (how == "no watches")
        platform::DirectoryWatch::setAddWatch([](int, const char *, std::uint32_t) {
            errno = ENOSPC;
            return -1;
        });
    Desk desk;
    writeRaw(desk.file("A.BAT"), "REM alpha\r\n");
    writeRaw(desk.file("B.BAT"), "REM beta\r\n");
    desk.storeBatchDir();
    desk.open();
    desk.highlight("A.BAT");
    if (!early)
        QTest::qWait(BatchDirectoryWatch::startMilliseconds
                     + BatchDirectoryWatch::settleMilliseconds);
    const QString moved = desk.root.filePath("moved");
    auto listed = [&] { return entries(desk.main->fileBatch); };
    auto count = [&] { return desk.main->lblCountFiles->text(); };

    if (how == "removed") {
        QVERIFY(QDir(desk.batchDir).removeRecursively());
    } else if (how == "renamed") {
        QVERIFY(QDir().rename(desk.batchDir, moved));
    } else if (how == "chmod") {
        fixture::setMode(desk.batchDir, 0);
    }
    if (emptyMeanwhile) {
        // Root reads a directory of mode 000: the list reads it as a user would.
        fixture::Unprivileged asUser;
        QTRY_COMPARE_WITH_TIMEOUT(listed(), QStringList(), within);
        QCOMPARE(count(), QStringLiteral("0 Files"));
        if (how == "renamed") {
            // The directory under its new name is not the one listed.
            writeRaw(moved + "/C.BAT", "echo\r\n");
            QTest::qWait(2 * BatchDirectoryWatch::settleMilliseconds);
            QCOMPARE(listed(), QStringList());
        }
    } else {
        writeRaw(desk.file("C.BAT"), "echo\r\n");
        QTRY_COMPARE_WITH_TIMEOUT(listed(), (QStringList{"A.BAT", "B.BAT", "C.BAT"}), within);
        QCOMPARE(count(), QStringLiteral("3 Files"));
    }

    QStringList back{"A.BAT", "B.BAT"};
    if (how == "removed") {
        fixture::makeDir(desk.batchDir);
        writeRaw(desk.file("NEW.BAT"), "echo\r\n");
        back = QStringList{"NEW.BAT"};
    } else if (how == "renamed") {
        QVERIFY(QDir().rename(moved, desk.batchDir));
        back << "C.BAT";
    } else if (how == "chmod") {
        fixture::setMode(desk.batchDir, 0777);
    } else {
        platform::DirectoryWatch::setAddWatch(nullptr);
        back << "C.BAT";
    }
    {
        fixture::Unprivileged asUser;
        QTRY_COMPARE_WITH_TIMEOUT(listed(), back, within);
        QCOMPARE(count(), QString::number(back.size()) + " Files");
    }
    // The directory the program runs in is the one listed, not one that has gone.
    QCOMPARE(platform::currentDirectoryIfAny(), desk.batchDir);

    // Followed again.
    writeRaw(desk.file("LATER.BAT"), "echo\r\n");
    QTRY_COMPARE_WITH_TIMEOUT(listed().contains("LATER.BAT"), true, within);
    QCOMPARE(count(), QString::number(back.size() + 1) + " Files");
    QCOMPARE(desk.texts(), QStringList());
    QCOMPARE(desk.main->lblDescription->caption(), QStringLiteral("alpha"));
}

void TestFaults::listedFileRemoved_data()
{
    // View, Delete and the highlight of a vanished file are in test_batch_commands.
    QTest::addColumn<QString>("command");
    QTest::newRow("Edit") << "edit";
    QTest::newRow("Run") << "run";
}

void TestFaults::listedFileRemoved()
{
    QFETCH(QString, command);
    Desk desk;
    writeRaw(desk.file("A.BAT"), "REM alpha\r\n");
    writeRaw(desk.file("B.BAT"), "REM beta\r\n");
    desk.storeBatchDir();
    desk.open();
    desk.highlight("A.BAT");
    RecordingDosBox dosbox(desk.root.path());
    desk.fake.realStart = true;
    QVERIFY(QFile::remove(desk.file("A.BAT")));

    if (command == "edit")
        desk.main->cmdEdit->click();
    else
        desk.main->cmdRunBatch->click();

    QCOMPARE(desk.texts(), QStringList{expectedReport(platform::ERR_FILE_NOT_FOUND)});
    QVERIFY(!forms::formEditor);
    QVERIFY(!exists(desk.file("A.BAT"))); // not made anew
    QCOMPARE(readRaw(desk.file("B.BAT")), QByteArray("REM beta\r\n"));
    QCOMPARE(dosbox.arguments(0), QByteArrayList());
    QCOMPARE(desk.fake.pointerCodes.isEmpty() ? 0 : desk.fake.pointerCodes.last(), 0);
}

// ---- Listed names that are no regular file ----

void TestFaults::noRegularFile_data()
{
    // A.BAT, listed as a file, is replaced by something else before the command; B.BAT was
    // highlighted before it. Nothing may wait on it, read it or run it; Delete removes what the user
    // confirmed.
    QTest::addColumn<QString>("what");
    QTest::addColumn<QString>("command");
    QTest::addColumn<QStringList>("told"); // @ for A.BAT's path
    QTest::addColumn<bool>("gone");
    const QString refused = expectedReport(platform::ERR_PATH_FILE_ACCESS);
    const QString ask = "Delete @?";
    for (const char *what : {"FIFO", "socket", "device", "folder"}) {
        const QByteArray w(what);
        QTest::newRow(w + ", highlight") << QString(w) << "highlight" << QStringList{} << false;
        QTest::newRow(w + ", View") << QString(w) << "view" << QStringList{refused} << false;
        QTest::newRow(w + ", Edit") << QString(w) << "edit" << QStringList{refused} << false;
        QTest::newRow(w + ", Run") << QString(w) << "run" << QStringList{refused} << false;
        QTest::newRow(w + ", Delete") << QString(w) << "delete" << QStringList{ask} << true;
    }
    // Whatever it holds was never listed: it stays, and the user is told.
    QTest::newRow("folder holding a file, Delete")
        << "full folder"
        << "delete" << QStringList{ask, refused} << false;
}

void TestFaults::noRegularFile()
{
    QFETCH(QString, what);
    QFETCH(QString, command);
    QFETCH(QStringList, told);
    QFETCH(bool, gone);
    Desk desk;
    const QString a = desk.file("A.BAT");
    writeRaw(a, "REM alpha\r\n");
    writeRaw(desk.file("B.BAT"), "REM beta\r\n");
    desk.storeBatchDir();
    desk.open();
    desk.highlight("B.BAT");
    QVERIFY(QFile::remove(a));
    if (what == "FIFO") {
        QCOMPARE(::mkfifo(native(a).constData(), 0666), 0);
    } else if (what == "socket") {
        const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_un address{};
        address.sun_family = AF_UNIX;
        QVERIFY(size_t(native(a).size()) < sizeof address.sun_path);
        std::memcpy(address.sun_path, native(a).constData(), size_t(native(a).size()));
        QCOMPARE(::bind(fd, reinterpret_cast<sockaddr *>(&address), sizeof address), 0);
        ::close(fd);
    } else if (what == "device") {
        // Endless: a read of it would never find a line end.
        QCOMPARE(::symlink("/dev/zero", native(a).constData()), 0);
    } else {
        fixture::makeDir(a);
        if (what == "full folder")
            writeRaw(a + "/INSIDE.TXT", "kept\r\n");
    }
    RecordingDosBox dosbox(desk.root.path());
    desk.fake.realStart = true;

    QElapsedTimer clock;
    clock.start();
    desk.highlight("A.BAT");
    QVERIFY2(clock.elapsed() < 1000, qPrintable(QString::number(clock.elapsed())));
    // Nothing to show and nothing to tell: the description stays as it was.
    QCOMPARE(desk.main->lblDescription->caption(), QStringLiteral("beta"));
    if (command == "view")
        desk.main->cmdView->click();
    else if (command == "edit")
        desk.main->cmdEdit->click();
    else if (command == "run")
        desk.main->cmdRunBatch->click();
    else if (command == "delete")
        desk.main->cmdDelete->click();

    told.replaceInStrings("@", a);
    QCOMPARE(desk.texts(), told);
    QVERIFY(!forms::formEditor);
    QCOMPARE(desk.main->windowState(), Qt::WindowNoState);
    QCOMPARE(exists(a), !gone);
    QCOMPARE(entries(desk.main->fileBatch).contains("A.BAT"), command != "delete" || !gone);
    if (what == "full folder")
        QCOMPARE(readRaw(a + "/INSIDE.TXT"), QByteArray("kept\r\n"));
    QCOMPARE(readRaw(desk.file("B.BAT")), QByteArray("REM beta\r\n"));
    QCOMPARE(dosbox.arguments(0), QByteArrayList());
    QCOMPARE(desk.fake.pointerCodes.isEmpty() ? 0 : desk.fake.pointerCodes.last(), 0);
}

// ---- Files too large to be read within a highlight ----

namespace {

// A file of size bytes holding head at its start and tail at its end, holes between them: it takes
// no room on the disk and reads as zero bytes, none of them a line end.
void writeSparse(const QString &path, qint64 size, const QByteArray &head, const QByteArray &tail)
{
    const int fd = ::open(native(path).constData(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    QVERIFY(fd >= 0);
    QCOMPARE(::pwrite(fd, head.constData(), size_t(head.size()), 0), ssize_t(head.size()));
    QCOMPARE(::pwrite(fd, tail.constData(), size_t(tail.size()), off_t(size - tail.size())),
             ssize_t(tail.size()));
    QCOMPARE(::ftruncate(fd, off_t(size)), 0);
    ::close(fd);
}

constexpr qint64 MiB = 1 << 20;

// What this thread, the window's, has read through read and pread so far.
qint64 readByThisThread()
{
    const QByteArray file = "task/" + QByteArray::number(::gettid()) + "/io";
    return procValue(file.constData(), "rchar:");
}

} // namespace

// The window's thread reads no more of a large file than its first block: the rest is searched
// elsewhere, so the window answers however large the file is. Counted in bytes, not milliseconds,
// so a loaded machine cannot make it pass or fail.
void TestFaults::largeFileKeepsTheWindowAnswering()
{
    Desk desk;
    writeRaw(desk.file("A.BAT"), "REM alpha\r\n");
    writeSparse(desk.file("HUGE.BAT"), 512 * MiB, "@echo off\r\n", "\r\nREM far at the end\r\n");
    desk.storeBatchDir();
    desk.open();
    desk.highlight("A.BAT");
    const qint64 before = readByThisThread();
    QVERIFY(before >= 0);
    desk.highlight("HUGE.BAT");
    const qint64 inHandler = readByThisThread() - before;
    // Still to come: the handler returned long before 511 MiB could have been searched.
    QCOMPARE(desk.main->lblDescription->caption(), QStringLiteral("alpha"));
    QTRY_COMPARE_WITH_TIMEOUT(desk.main->lblDescription->caption(),
                              QStringLiteral("far at the end"), 60000);
    const qint64 byWindow = readByThisThread() - before;
    qInfo("highlight of a 512 MiB file: the window's thread read %lld bytes in the handler, %lld "
          "in all",
          inHandler, byWindow);
    QVERIFY2(byWindow <= 2 * MiB, qPrintable(QString::number(byWindow)));
    QCOMPARE(desk.texts(), QStringList());
}

void TestFaults::newHighlightAbandonsTheSearch()
{
    Desk desk;
    writeRaw(desk.file("A.BAT"), "REM alpha\r\n");
    writeSparse(desk.file("HUGE.BAT"), 256 * MiB, "@echo off\r\n", "\r\nREM far at the end\r\n");
    desk.storeBatchDir();
    desk.open();
    desk.highlight("HUGE.BAT");
    desk.highlight("A.BAT");
    QCOMPARE(desk.main->lblDescription->caption(), QStringLiteral("alpha"));
    // Long enough for the search of HUGE.BAT to have ended had it gone on; its outcome never shows.
    QElapsedTimer clock;
    clock.start();
    while (clock.elapsed() < 1500) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
        QCOMPARE(desk.main->lblDescription->caption(), QStringLiteral("alpha"));
    }
    // Nor when the directory is chosen again while it runs, which empties the description.
    desk.highlight("HUGE.BAT");
    desk.changeTo(desk.batchDir);
    QCOMPARE(desk.main->lblDescription->caption(), QString());
    clock.restart();
    while (clock.elapsed() < 1500) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
        QCOMPARE(desk.main->lblDescription->caption(), QString());
    }
    QCOMPARE(desk.texts(), QStringList());
}

void TestFaults::searchGoesOnWhereTheHighlightStopped_data()
{
    // The highlight searches the first mebibyte itself, and its thread the rest: a description
    // line that begins around that bound, where is it found. The line is put two bytes before
    // the mebibyte and shift.
    QTest::addColumn<int>("shift");
    QTest::addColumn<QByteArray>("line");
    QTest::addColumn<QString>("shown");
    for (int shift : {-3, -2, -1, 0, 1})
        QTest::newRow(qPrintable(QString::number(shift)))
            << shift << QByteArray("\r\nREM around the bound\r\n") << "around the bound";
    QTest::newRow("inside a line") << 0 << QByteArray("xxREM inside a line\r\n") << "later";
    // A command whose mark ends before the bound and whose next letter is after it.
    for (int shift : {-3, -2, -1})
        QTest::addRow("REMARK across the bound, %d", shift)
            << shift << QByteArray("\r\nREMARK around\r\n") << "later";
}

void TestFaults::searchGoesOnWhereTheHighlightStopped()
{
    QFETCH(int, shift);
    QFETCH(QByteArray, line);
    QFETCH(QString, shown);
    Desk desk;
    const qint64 at = MiB + shift;
    QByteArray text(2 * MiB, 'x');
    text.replace(at - 2, line.size(), line);
    text.replace(at - 30, 9, "\nrEm no\n");
    text += "\r\nREM later\r\n";
    writeRaw(desk.file("BOUND.BAT"), text);
    writeRaw(desk.file("A.BAT"), "REM alpha\r\n");
    desk.storeBatchDir();
    desk.open();
    desk.highlight("A.BAT");
    desk.highlight("BOUND.BAT");
    QTRY_COMPARE(desk.main->lblDescription->caption(), shown);
}

void TestFaults::viewAndEditWaitForTheSearch_data()
{
    QTest::addColumn<QString>("command");
    QTest::newRow("View") << "view";
    QTest::newRow("Edit") << "edit";
}

void TestFaults::viewAndEditWaitForTheSearch()
{
    // Over a mebibyte, the description is searched on its thread; the editor takes the description
    // the main window shows, so it waits for it under the hourglass.
    QFETCH(QString, command);
    Desk desk;
    QByteArray text("@echo off\r\n");
    const QByteArray line = QByteArray(78, 'e') + "\r\n";
    while (text.size() < 6 * MiB)
        text += line;
    text += "REM found at last\r\n";
    writeRaw(desk.file("LONG.BAT"), text);
    writeRaw(desk.file("A.BAT"), "REM alpha\r\n");
    desk.storeBatchDir();
    desk.open();
    desk.highlight("A.BAT");
    desk.highlight("LONG.BAT");
    desk.fake.pointerCodes.clear();
    (command == "view" ? desk.main->cmdView : desk.main->cmdEdit)->click();
    QVERIFY(forms::formEditor);
    QCOMPARE(desk.main->lblDescription->caption(), QStringLiteral("found at last"));
    QCOMPARE(forms::formEditor->txtDescription->text(), QStringLiteral("found at last"));
    QCOMPARE(desk.fake.pointerCodes,
             (QList<int>{platform::POINTER_HOURGLASS, platform::POINTER_DEFAULT}));
    QCOMPARE(desk.texts(), QStringList());
}

void TestFaults::endlessDescriptionLineInBoundedMemory()
{
    // A REM line of 2 GiB: its first characters are the description, the rest is never read.
    Desk desk;
    const qint64 size = 2048 * MiB;
    writeSparse(desk.file("LINE.BAT"), size, "REM A line without end", "\r\n");
    desk.storeBatchDir();
    desk.open();
    QFile clear(QStringLiteral("/proc/self/clear_refs"));
    const bool reset = clear.open(QIODevice::WriteOnly) && clear.write("5") == 1;
    clear.close();
    const qint64 resident = procValue("status", "VmRSS:");
    const qint64 rchar = procValue("io", "rchar:");
    desk.highlight("LINE.BAT");
    QTRY_VERIFY(desk.main->lblDescription->caption().startsWith("A line without end"));
    const QString shown = desk.main->lblDescription->caption();
    QCOMPARE(shown.size(), 4096);
    QCOMPARE(shown.mid(18), QString(4096 - 18, QChar(0)));
    const qint64 read = procValue("io", "rchar:") - rchar;
    const qint64 peak = procValue("status", "VmHWM:");
    qInfo("a 2 GiB REM line: %lld bytes read, peak resident %lld KiB over %lld KiB%s", read,
          peak - resident, resident, reset ? "" : " (peak not reset)");
    QVERIFY2(read < 4 * MiB, qPrintable(QString::number(read)));
    // The whole program stays far below 256 MiB; what the highlight adds is what it can change.
    QVERIFY2(peak - resident < 256 * 1024, qPrintable(QString::number(peak - resident)));
}

void TestFaults::sixtyMegabyteLine()
{
    // One line of 60 MB, within the editor's limit: opened, taken to its end, typed at and saved as
    // any file. The box shows it in pieces; none of them reaches the file.
    Desk desk;
    const QString path = desk.file("LINE.BAT");
    QByteArray line("REM One long line\r\necho ");
    const QByteArray words("copy %1 a:\\backup & ");
    line.reserve(60 * 1000 * 1000 + words.size());
    while (line.size() < 60 * 1000 * 1000)
        line += words;
    writeRaw(path, line);
    desk.storeBatchDir();
    desk.open();
    desk.highlight("LINE.BAT");
    QCOMPARE(desk.main->lblDescription->caption(), QStringLiteral("One long line"));
    desk.main->cmdEdit->click();
    QVERIFY(forms::formEditor);
    // A file this large comes in the background, and is saved there.
    QTRY_VERIFY_WITH_TIMEOUT(!forms::formEditor->isLoading(), 60000);
    const auto saveAndWait = [] {
        QTest::mouseClick(forms::formEditor->cmdSave, Qt::LeftButton);
        QTRY_VERIFY_WITH_TIMEOUT(!forms::formEditor->isSaving(), 60000);
    };
    platform::TextBox *box = forms::formEditor->txtEdit;
    QVERIFY(box->text().size() == line.size());
    QTest::keyClick(box, Qt::Key_End, Qt::ControlModifier);
    // Saved with nothing typed: byte for byte.
    saveAndWait();
    QCOMPARE(desk.texts(), QStringList());
    QVERIFY(readRaw(path) == line);
    // A letter at its end, another at its start, a new description: each where it was typed.
    QTest::keyClicks(box, "X");
    QTest::keyClick(box, Qt::Key_Home, Qt::ControlModifier);
    QTest::keyClick(box, Qt::Key_Down);
    QTest::keyClicks(box, "@");
    forms::formEditor->txtDescription->setText(QStringLiteral("Longer still"));
    saveAndWait();
    QCOMPARE(desk.texts(), QStringList());
    const QByteArray saved = readRaw(path);
    QCOMPARE(saved.size(), line.size() + 1);
    QVERIFY(saved == "REM Longer still\r\n@" + line.mid(19) + "X");
    QCOMPARE(desk.main->lblDescription->caption(), QStringLiteral("Longer still"));
}

// ---- A settings file this program never writes ----

void TestFaults::relativeDirectoryRecord()
{
    // Started in a folder holding sub/A.BAT and sub/sub/A.BAT, with the record "sub/": a relative
    // directory would name a folder one deeper after each change of the current directory.
    Desk desk;
    const QString sub = desk.root.filePath("sub");
    fixture::makeDir(sub + "/sub");
    writeRaw(sub + "/A.BAT", "REM first\r\n");
    writeRaw(sub + "/sub/A.BAT", "REM second\r\n");
    writeRaw(desk.ini, settingsRecord("sub/", false));
    QVERIFY(QDir::setCurrent(desk.root.path()));
    desk.open();
    // A malformed record, silently at start-up: nothing of sub is listed, nothing is current.
    QCOMPARE(desk.texts(), QStringList());
    QVERIFY(BatchPath.isEmpty());
    QVERIFY(!entries(desk.main->fileBatch).contains("A.BAT"));
    QVERIFY(QDir::currentPath() != QDir(sub).canonicalPath());

    // Chosen as the user chooses it, sub is stored whole, and every command acts on what it lists.
    desk.changeTo(sub);
    QCOMPARE(desk.main->lblPath->text(), sub + "/");
    desk.highlight("A.BAT");
    QCOMPARE(desk.main->lblDescription->caption(), QStringLiteral("first"));
    desk.main->cmdPIF->click();
    QCOMPARE(desk.fake.clipboard, std::optional<QString>(sub + "/A.BAT"));
    desk.main->cmdDelete->click();
    QVERIFY(!exists(sub + "/A.BAT"));
    QCOMPARE(readRaw(sub + "/sub/A.BAT"), QByteArray("REM second\r\n"));
    QCOMPARE(desk.main->fileBatch->path(), sub);

    // Written by another program while the window runs, the next refresh fails and says so.
    writeRaw(desk.ini, settingsRecord("sub/", false));
    writeRaw(sub + "/C.BAT", "REM third\r\n");
    desk.main->fileBatch->refresh();
    desk.highlight("C.BAT");
    desk.main->cmdDelete->click();
    QCOMPARE(desk.texts().last(), expectedReport(platform::ERR_INPUT_PAST_END));
    QVERIFY(!exists(sub + "/C.BAT"));
    QCOMPARE(desk.main->fileBatch->path(), sub);
    QCOMPARE(readRaw(sub + "/sub/A.BAT"), QByteArray("REM second\r\n"));
}

// ---- A folder that takes no new entry ----

void TestFaults::lockedFolderSave_data()
{
    // The file, what the user changes in the editor before Save, and what Save must write.
    QTest::addColumn<QByteArray>("original");
    QTest::addColumn<QString>("body");        // empty: left as loaded
    QTest::addColumn<QString>("description"); // null: left as loaded
    QTest::addColumn<QByteArray>("saved");
    const QByteArray alpha("@echo off\r\nREM Alpha file\r\necho a\r\n");
    QTest::newRow("neither") << alpha << QString() << QString() << alpha;
    QTest::newRow("the body") << alpha << "REM Alpha file\r\necho changed\r\n"
                              << QString() << QByteArray("REM Alpha file\r\necho changed\r\n");
    QTest::newRow("the description") << alpha << QString() << "Beta file"
                                     << QByteArray("@echo off\r\nREM Beta file\r\necho a\r\n");
    QTest::newRow("both") << alpha << "REM Alpha file\r\necho changed\r\n"
                          << "Beta file" << QByteArray("REM Beta file\r\necho changed\r\n");
    // Commands that begin with the letters are neither read as the description nor written over.
    const QByteArray remind("@echo off\r\nremind /today\r\necho done\r\n");
    QTest::newRow("remind, neither") << remind << QString() << QString() << remind;
    QTest::newRow("remind, the description") << remind << QString() << "Shows the reminders"
                                             << "REM Shows the reminders\r\n" + remind;
    QTest::newRow("REMARK, both") << QByteArray("REMARK foo\r\n") << "REMARK bar\r\n"
                                  << "Notes" << QByteArray("REM Notes\r\nREMARK bar\r\n");
    QTest::newRow("rem,x, the description")
        << QByteArray("rem,x\r\n") << QString() << "y" << QByteArray("rem,y\r\n");
    QTest::newRow("rem;x, the body") << QByteArray("rem;x\r\n") << "rem;z\r\n"
                                     << QString() << QByteArray("rem;z\r\n");
    QTest::newRow("rem=x, both") << QByteArray("rem=x\r\n") << "rem=x\r\ncls\r\n"
                                 << "y" << QByteArray("rem=y\r\ncls\r\n");
    QTest::newRow("REM alone, the description") << QByteArray("echo\r\nREM\r\n") << QString()
                                                << "Filled" << QByteArray("echo\r\nREM Filled\r\n");
    QTest::newRow("REM and a tab, the description")
        << QByteArray("REM\t\n") << QString() << "Tabbed" << QByteArray("REM\tTabbed\n");
    // Line ends as the file has them.
    const QByteArray lf("@echo off\nREM Alpha file\necho a");
    QTest::newRow("LF, no last line end, neither") << lf << QString() << QString() << lf;
    QTest::newRow("LF, no last line end, both")
        << lf << "@echo off\necho b"
        << "Beta file" << QByteArray("REM Beta file\n@echo off\necho b");
}

void TestFaults::lockedFolderSave()
{
    // The same edits saved in an open folder, in one that takes no new entry (read-only to the
    // user, as a share or an immutable folder is), and to a file with a second name (a hard link)
    // must give the same file, and every name of it sees it.
    QFETCH(QByteArray, original);
    QFETCH(QString, body);
    QFETCH(QString, description);
    QFETCH(QByteArray, saved);
    enum Where {
        Open,
        Locked,
        Linked
    };
    for (const Where where : {Open, Locked, Linked}) {
        Desk desk;
        const QString path = desk.file("A.BAT");
        const QString other = desk.root.filePath("other-name.bat");
        writeRaw(path, original);
        ::chmod(native(path).constData(), 0666);
        if (where == Linked)
            QCOMPARE(::link(native(path).constData(), native(other).constData()), 0);
        desk.storeBatchDir();
        desk.open();
        desk.highlight("A.BAT");
        desk.main->cmdEdit->click();
        QVERIFY(forms::formEditor);
        if (!body.isEmpty())
            forms::formEditor->txtEdit->setText(body);
        if (!description.isNull())
            forms::formEditor->txtDescription->setText(description);
        if (where == Locked)
            fixture::setMode(desk.batchDir, 0555);
        {
            fixture::Unprivileged asUser;
            QTest::mouseClick(forms::formEditor->cmdSave, Qt::LeftButton);
        }
        fixture::setMode(desk.batchDir, 0777);
        QCOMPARE(desk.texts(), QStringList());
        QCOMPARE(entryCount(desk.batchDir), 1); // nothing beside it
        QCOMPARE(readRaw(path), saved);
        if (where == Linked)
            QCOMPARE(readRaw(other), saved);
    }
}

// ---- The program killed while it saves ----

void TestFaults::killedDuringSaveLeavesOldOrNew()
{
    Desk desk;
    desk.storeBatchDir();
    const QString path = desk.file("BIG.BAT");
    constexpr qint64 size = 4 * 1024 * 1024;
    auto content = [&](char byte) {
        QByteArray text("REM big\r\n");
        const QByteArray line = QByteArray(1022, byte) + "\r\n";
        while (text.size() + line.size() <= size)
            text += line;
        return text;
    };
    QByteArray current = content('o');
    writeRaw(path, current);

    // Started, and past loading the file, when it says "saving".
    auto startSave = [&](QProcess &p, char byte) {
        p.start(QStringLiteral(EDITOR_SAVE_CHILD),
                {desk.winDir, "BIG.BAT", QString(QChar(byte)), QString::number(size)});
        QVERIFY2(p.waitForStarted(), qPrintable(p.errorString()));
        while (!p.canReadLine() && p.state() == QProcess::Running)
            p.waitForReadyRead(60000);
        QCOMPARE(p.readLine(), QByteArray("saving\n"));
    };
    // How long the Save itself takes here, so that the kills fall inside one.
    int whole = 0;
    {
        QProcess p;
        startSave(p, 'w');
        QElapsedTimer clock;
        clock.start();
        QVERIFY(p.waitForFinished(60000));
        whole = int(qMax<qint64>(clock.elapsed(), 2));
        QCOMPARE(p.exitCode(), 0);
        current = content('w');
        QCOMPARE(readRaw(path), current);
    }

    const KillRounds tally = killDuringWrites(
        100, whole, path, current,
        [&](QProcess &p, int round) { startSave(p, char('a' + round % 26)); },
        [&](int round) { return content(char('a' + round % 26)); },
        [&] {
            // A killed save leaves its hidden temporary file; clear it so the disk does not fill.
            for (const QString &stray :
                 QDir(desk.batchDir).entryList({".BIG.BAT.*~"}, QDir::Files | QDir::Hidden))
                QFile::remove(desk.file(stray));
        });
    if (QTest::currentTestFailed())
        return;
    qInfo("Save %d ms; %d of 100 killed; %d kept the old file, %d hold the new one", whole,
          tally.killed, tally.old, tally.replaced);
    QVERIFY(tally.killed > 0);
    QVERIFY(tally.old > 0);
}

// ---- A file replaced while the editor has it open ----

void TestFaults::fileReplacedWhileEditing_data()
{
    // What another program puts in the edited file's place before the user saves, and the answer
    // to the question Save asks then (0: none asked).
    QTest::addColumn<QString>("how");
    QTest::addColumn<int>("answer");
    QTest::newRow("a FIFO: told, the FIFO left alone, no wait") << "fifo" << 0;
    QTest::newRow("a link elsewhere, not saved into it") << "link" << int(platform::IDNO);
    QTest::newRow("a link elsewhere, saved into it") << "link" << int(platform::IDYES);
}

// Nothing the user typed is lost, and nothing they never saw is overwritten unasked.
void TestFaults::fileReplacedWhileEditing()
{
    QFETCH(QString, how);
    QFETCH(int, answer);
    Desk desk;
    const QString file = desk.file("RUN.BAT"), elsewhere = desk.root.filePath("elsewhere.txt");
    writeRaw(file, "REM run\r\necho old\r\n");
    writeRaw(elsewhere, "precious\r\n");
    desk.storeBatchDir();
    desk.open();
    desk.highlight("RUN.BAT");
    desk.main->cmdEdit->click();
    QPointer<formEditor> editor = forms::formEditor;
    QVERIFY(editor);
    QTest::keyClick(editor->txtEdit, Qt::Key_End, Qt::ControlModifier);
    QTest::keyClicks(editor->txtEdit, "echo typed");
    QVERIFY(::unlink(native(file).constData()) == 0);
    if (how == "fifo")
        QVERIFY(::mkfifo(native(file).constData(), 0644) == 0);
    else
        QVERIFY(::symlink(native(elsewhere).constData(), native(file).constData()) == 0);
    if (answer)
        desk.fake.msgBoxAnswers << answer;

    QElapsedTimer clock;
    clock.start();
    QTest::mouseClick(editor->cmdSave, Qt::LeftButton);
    QVERIFY(clock.elapsed() < 2000);

    const QByteArray typed("REM run\r\necho old\r\necho typed");
    QVERIFY(editor && editor->isVisible());
    QCOMPARE(editor->txtEdit->text().toLatin1(), typed);
    if (how == "fifo") {
        QCOMPARE(desk.texts(), QStringList{expectedReport(platform::ERR_PATH_FILE_ACCESS)});
        struct stat st;
        QVERIFY(::lstat(native(file).constData(), &st) == 0 && S_ISFIFO(st.st_mode));
    } else {
        QCOMPARE(desk.texts().size(), 1);
        const QString question = desk.texts().first();
        QVERIFY2(question.startsWith(file + "\r\n") && question.contains(elsewhere),
                 qPrintable(question));
        QVERIFY(isLink(file));
        QCOMPARE(readRaw(elsewhere),
                 answer == platform::IDYES ? typed + "\r\n" : QByteArray("precious\r\n"));
    }
    QCOMPARE(entryCount(desk.batchDir), 1); // no temporary file left
    // Still something to lose, unless it went where the user said: closing asks.
    QCOMPARE(editor->hasUnsavedChanges(), answer != platform::IDYES);
}

void TestFaults::secondWriterBeforeSave_data()
{
    // How the second process writes, what the user edited, how Save is given, and the answer to
    // "...Save your text over it?".
    QTest::addColumn<QString>("how");
    QTest::addColumn<QString>("edited");
    QTest::addColumn<bool>("byKey");
    QTest::addColumn<int>("answer");
    int row = 0;
    for (const char *how : {"in place", "rename", "times put back"}) {
        for (const char *edited : {"neither", "body", "description", "both"}) {
            for (const int answer : {int(platform::IDNO), int(platform::IDYES)}) {
                // Each answer with each way of giving Save.
                const bool byKey = ((row >> 1) ^ row++) & 1;
                QTest::addRow("%s, %s edited, %s, %s", how, edited,
                              byKey ? "Ctrl+S" : "Save clicked",
                              answer == platform::IDYES ? "Yes" : "No")
                    << how << edited << byKey << answer;
            }
        }
    }
}

// Between the load and the Save another process writes the file: Save asks before it writes over
// that text, No (the default) keeps both the other program's text on disk and the user's in the
// editor, Yes writes, and what the editor remembers then is its own Save.
void TestFaults::secondWriterBeforeSave()
{
    QFETCH(QString, how);
    QFETCH(QString, edited);
    QFETCH(bool, byKey);
    QFETCH(int, answer);
    Desk desk;
    const QString file = desk.file("RUN.BAT");
    writeRaw(file, "REM run\r\necho old\r\n");
    desk.storeBatchDir();
    desk.open();
    desk.highlight("RUN.BAT");
    desk.main->cmdEdit->click();
    QPointer<formEditor> editor = forms::formEditor;
    QVERIFY(editor);
    if (edited == "body" || edited == "both") {
        QTest::keyClick(editor->txtEdit, Qt::Key_End, Qt::ControlModifier);
        QTest::keyClicks(editor->txtEdit, "echo typed");
    }
    if (edited == "description" || edited == "both") {
        editor->txtDescription->selectAll();
        QTest::keyClicks(editor->txtDescription, "typed description");
    }
    const QString body = editor->txtEdit->text(), description = editor->txtDescription->text();
    if (byKey) {
        editor->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(editor));
        QCoreApplication::processEvents(); // its look at the file, before the second writer
    }
    const QByteArray other =
        how == "times put back" ? "REM run\r\necho OLD\r\n" : "echo other program\r\n";
    secondProcessWrites(file, other, how);
    QCOMPARE(readRaw(file), other);

    // Twice: the answer given, then the default of a box nobody answers.
    desk.fake.msgBoxAnswers = {answer};
    for (int save = 0; save < 2; ++save) {
        if (byKey)
            QTest::keyClick(editor->txtEdit, Qt::Key_S, Qt::ControlModifier);
        else
            QTest::mouseClick(editor->cmdSave, Qt::LeftButton);
    }

    const QString question =
        file + " has been changed by another program since it was opened. Save your text over it?";
    QVERIFY(editor && editor->isVisible());
    QVERIFY2(!desk.fake.msgBoxes.isEmpty(), "Save asked nothing");
    QCOMPARE(desk.fake.msgBoxes.first().buttons, int(platform::MB_YESNO | platform::MB_DEFBUTTON2));
    // The user's text is as typed, whatever was answered.
    QCOMPARE(editor->txtEdit->text(), body);
    QCOMPARE(editor->txtDescription->text(), description);
    if (answer == platform::IDNO) {
        QCOMPARE(desk.texts(), (QStringList{question, question}));
        QCOMPARE(readRaw(file), other);
        QCOMPARE(editor->hasUnsavedChanges(), edited != "neither");
    } else {
        // Written once; the second Save finds the editor's own file and asks nothing.
        QCOMPARE(desk.texts(), QStringList{question});
        const QByteArray saved = readRaw(file);
        QVERIFY2(!saved.contains("other program") && !saved.contains("OLD")
                     && saved.contains("echo old"),
                 saved.constData());
        QCOMPARE(saved.contains("echo typed"), edited == "body" || edited == "both");
        QCOMPARE(saved.contains("REM typed description"),
                 edited == "description" || edited == "both");
        QVERIFY(!editor->hasUnsavedChanges());
    }
    QCOMPARE(entryCount(desk.batchDir), 1); // no temporary file left
}

// A 100 GB file with holes: its description is being searched on its thread, which would take the
// better part of a minute, and Edit or View says at once what the limit is, reading nothing of it.
void TestFaults::overTheLimitRefusedAtOnce()
{
    QFETCH(QString, command);
    Desk desk;
    const QString file = desk.file("HUGE.BAT");
    const int fd = ::open(native(file).constData(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    QVERIFY(fd >= 0);
    QCOMPARE(::ftruncate(fd, off_t(100'000'000'000LL)), 0);
    ::close(fd);
    writeRaw(desk.file("A.BAT"), "REM alpha\r\n");
    desk.storeBatchDir();
    desk.open();
    desk.main->show();
    desk.highlight("A.BAT");
    desk.highlight("HUGE.BAT");

    const qint64 before = readByThisThread();
    QElapsedTimer clock;
    clock.start();
    (command == "edit" ? desk.main->cmdEdit : desk.main->cmdView)->click();
    const qint64 elapsed = clock.elapsed(), read = readByThisThread() - before;
    qInfo("%s of a 100 GB file: refused in %lld ms, the window's thread read %lld bytes",
          qPrintable(command), elapsed, read);
    QCOMPARE(desk.texts(),
             QStringList{file + " is 100000 MB; the editor holds files up to 64 MiB."});
    QCOMPARE(desk.fake.msgBoxes.first().buttons, int(platform::MB_OK));
    QVERIFY2(read < 64 * 1024, qPrintable(QString::number(read)));
    QVERIFY2(elapsed < 2000, qPrintable(QString::number(elapsed)));
    QCOMPARE(forms::formEditor, nullptr);
    QVERIFY(!desk.main->isMinimized());
    // No hourglass: nothing was waited for.
    QVERIFY(!desk.fake.pointerCodes.contains(platform::POINTER_HOURGLASS));
}

// Save As "OLD" typed beside OLD.BAT, through the real dialog as a user types it: the question
// names OLD.BAT, and Yes replaces that file, under its own name.
void TestFaults::saveAsTypedNameOfAnotherCase()
{
    Desk desk;
    writeRaw(desk.file("OLD.BAT"), "REM old one\r\n");
    desk.storeBatchDir();
    desk.open();
    desk.fake.realSaveAs = true;
    QString question;
    QTimer::singleShot(0, [&] {
        formEditor *e = forms::formEditor;
        QVERIFY(e);
        e->txtEdit->setText(QStringLiteral("echo made\r\n"));
        QTimer::singleShot(50, [&] {
            auto *box = qobject_cast<QDialog *>(QApplication::activeModalWidget());
            QVERIFY(box);
            auto *name = box->findChild<QLineEdit *>(QStringLiteral("fileNameEdit"));
            QVERIFY(name);
            QTRY_COMPARE(QApplication::focusWidget(), name);
            for (const char c : QByteArray("OLD"))
                QTest::sendKeyEvent(QTest::Click, box->windowHandle(), Qt::Key_unknown, c,
                                    Qt::NoModifier);
            QTimer::singleShot(50, [&, box] {
                auto *ask = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
                QVERIFY(ask && ask != box);
                question = ask->text();
                ask->button(QMessageBox::Yes)->click();
            });
            QTest::keyClick(box->windowHandle(), Qt::Key_Return);
        });
        QTest::mouseClick(e->cmdSave, Qt::LeftButton);
        e->close();
    });
    desk.main->cmdMakeBatch->click();
    QVERIFY2(question.startsWith("OLD.BAT already exists."), qPrintable(question));
    QCOMPARE(desk.texts(), QStringList());
    QCOMPARE(QDir(desk.batchDir).entryList(QDir::Files | QDir::Hidden), QStringList{"OLD.BAT"});
    QCOMPARE(readRaw(desk.file("OLD.BAT")), QByteArray("REM  \r\necho made\r\n"));
    QCOMPARE(entries(desk.main->fileBatch), QStringList{"OLD.BAT"});
}

// ---- Names that would mean something to a shell ----

void TestFaults::hostileNames()
{
    // A batch file's name (a QString carrying any bytes, see path_codec.h), what it is, and
    // whether DOSBox can be given it (a DOS name) or Run refuses it with a message.
    QTest::addColumn<QString>("name");
    QTest::addColumn<Kind>("kind");
    QTest::addColumn<bool>("dos");
    QTest::newRow("spaces") << "my batch file.bat" << Kind::File << false;
    QTest::newRow("quotes") << "it's \"quoted\".bat" << Kind::File << false;
    QTest::newRow("semicolon") << "a;b.bat" << Kind::File << false;
    QTest::newRow("ampersand") << "a&b.bat" << Kind::File << true;
    QTest::newRow("pipe") << "a|b.bat" << Kind::File << false;
    QTest::newRow("command substitution") << "$(touch PWNED).bat" << Kind::File << false;
    QTest::newRow("short substitution") << "$(w).bat" << Kind::File << true;
    QTest::newRow("backticks") << "`touch PWNED`.bat" << Kind::File << false;
    QTest::newRow("leading dash") << "-rf.bat" << Kind::File << true;
    QTest::newRow("newline") << "two\nlines.bat" << Kind::File << false;
    QTest::newRow("glob") << "*.bat" << Kind::File << false;
    QTest::newRow("not UTF-8") << platform::decodePath("caf\xe9 \xff.bat") << Kind::File << false;
    QTest::newRow("255 bytes") << QString(251, 'n') + ".bat" << Kind::File << false;
    QTest::newRow("link to outside") << "OUTSIDE.BAT" << Kind::LinkOut << true;
}

void TestFaults::layOut(Desk &desk, const QString &name, Kind kind)
{
    // What a shell, a split at blanks or a lossy decoding would reach instead.
    decoys_ = QStringList{"my.bat", "a",         "b.bat",  "it's",
                          "two",    "lines.bat", "rf.bat", "caf\ufffd \ufffd.bat",
                          "w.bat",  "n.bat"};
    for (const QString &d : decoys_)
        writeRaw(desk.file(d), "REM decoy " + native(d) + "\r\n");
    writeRaw(desk.root.filePath("outside.bat"), "REM outside\r\necho precious\r\n");
    if (kind == Kind::File) {
        writeRaw(desk.file(name), "REM the one\r\necho one\r\n");
    } else {
        QVERIFY(::symlink(native(desk.root.filePath("outside.bat")).constData(),
                          native(desk.file(name)).constData())
                == 0);
    }
    desk.storeBatchDir();
    desk.open();
    desk.highlight(name);
    QCOMPARE(SelectedFile, desk.file(name));
}

void TestFaults::verifyOthersUntouched(const Desk &desk)
{
    for (const QString &d : decoys_)
        QCOMPARE(readRaw(desk.file(d)), "REM decoy " + native(d) + "\r\n");
    // What a shell given "$(touch PWNED)" or backticks would have left, wherever it ran.
    QStringList strays;
    for (const QString &dir : {desk.root.path(), desk.batchDir, startDir_}) {
        if (exists(dir + "/PWNED"))
            strays << dir;
    }
    QCOMPARE(strays, QStringList());
}

void TestFaults::hostileNameHighlightAndView()
{
    QFETCH(QString, name);
    QFETCH(Kind, kind);
    Desk desk;
    layOut(desk, name, kind);
    const QString description = kind == Kind::File ? "the one" : "outside";
    QCOMPARE(desk.main->lblDescription->caption(), description);
    desk.main->cmdView->click();
    QVERIFY(forms::formEditor);
    QCOMPARE(forms::formEditor->EditFile, desk.file(name));
    QCOMPARE(forms::formEditor->txtEdit->text(),
             platform::decode8bit(readRaw(
                 desk.root.filePath(kind == Kind::File ? "batch/" + name : "outside.bat"))));
    QCOMPARE(forms::formEditor->txtDescription->text(), description);
    QCOMPARE(desk.texts(), QStringList());
    verifyOthersUntouched(desk);
}

void TestFaults::hostileNameEditAndSave()
{
    QFETCH(QString, name);
    QFETCH(Kind, kind);
    Desk desk;
    layOut(desk, name, kind);
    desk.main->cmdEdit->click();
    formEditor *editor = forms::formEditor;
    QVERIFY(editor);
    const QString description = kind == Kind::File ? "the one" : "outside";
    editor->txtEdit->setText("REM " + description + "\r\necho changed\r\n");
    QTest::mouseClick(editor->cmdSave, Qt::LeftButton);
    QCOMPARE(desk.texts(), QStringList());
    const QByteArray saved = "REM " + description.toLatin1() + "\r\necho changed\r\n";
    if (kind == Kind::File) {
        QCOMPARE(readRaw(desk.file(name)), saved);
        QCOMPARE(readRaw(desk.root.filePath("outside.bat")),
                 QByteArray("REM outside\r\necho precious\r\n"));
    } else {
        // Saved where the link points, as it did when the file was opened; the link stays a link.
        QVERIFY(isLink(desk.file(name)));
        QCOMPARE(readRaw(desk.root.filePath("outside.bat")), saved);
    }
    // No temporary file left beside it, nothing new in the directory.
    QCOMPARE(entryCount(desk.batchDir), int(decoys_.size()) + 1);
    verifyOthersUntouched(desk);
}

void TestFaults::hostileNameSaveAs()
{
    // Make, then Save As onto the name: the file the dialog names is replaced, through a link
    // where it is one.
    QFETCH(QString, name);
    QFETCH(Kind, kind);
    Desk desk;
    layOut(desk, name, kind);
    desk.fake.saveAsAnswers << desk.file(name);
    QTimer::singleShot(0, [] {
        formEditor *e = forms::formEditor;
        QVERIFY(e);
        e->txtEdit->setText(QStringLiteral("echo made\r\n"));
        QTest::mouseClick(e->cmdSave, Qt::LeftButton);
        e->close();
    });
    desk.main->cmdMakeBatch->click();
    QCOMPARE(desk.texts(), QStringList());
    QCOMPARE(desk.fake.saveAsDialogs.size(), 1);
    const QString written =
        kind == Kind::File ? desk.file(name) : desk.root.filePath("outside.bat");
    // The description box's own blank is a description, written as such.
    QCOMPARE(readRaw(written), QByteArray("REM  \r\necho made\r\n"));
    QCOMPARE(isLink(desk.file(name)), kind == Kind::LinkOut);
    QCOMPARE(entryCount(desk.batchDir), int(decoys_.size()) + 1);
    QVERIFY(entries(desk.main->fileBatch).contains(name));
    verifyOthersUntouched(desk);
}

void TestFaults::hostileNameRun()
{
    QFETCH(QString, name);
    QFETCH(Kind, kind);
    QFETCH(bool, dos);
    Desk desk;
    layOut(desk, name, kind);
    RecordingDosBox dosbox(desk.root.path());
    desk.fake.realStart = true;
    desk.main->cmdRunBatch->click();
    QCOMPARE(desk.fake.programsStarted.size(), 1);
    // The name as the list shows it, in the directory the list shows.
    QCOMPARE(desk.fake.programsStarted[0].name, desk.main->fileBatch->path() + '/' + name);
    if (dos) {
        QCOMPARE(desk.texts(), QStringList());
        QCOMPARE(dosbox.arguments(60000), (QByteArrayList{native(desk.file(name)), "-exit"}));
    } else {
        QCOMPARE(desk.texts(), QStringList{expectedReport(platform::ERR_NOT_A_DOS_NAME)});
        QCOMPARE(dosbox.arguments(0), QByteArrayList());
    }
    QCOMPARE(desk.fake.pointerCodes.last(), 0);
    QVERIFY(exists(desk.file(name)));
    verifyOthersUntouched(desk);
}

void TestFaults::hostileNameDelete()
{
    QFETCH(QString, name);
    QFETCH(Kind, kind);
    Desk desk;
    layOut(desk, name, kind);
    desk.main->cmdDelete->click();
    QCOMPARE(desk.texts(), QStringList{"Delete " + platform::displayPath(desk.file(name)) + "?"});
    QVERIFY(!exists(desk.file(name)));
    // A link goes, never what it points to.
    QCOMPARE(readRaw(desk.root.filePath("outside.bat")),
             QByteArray("REM outside\r\necho precious\r\n"));
    QCOMPARE(entries(desk.main->fileBatch).contains(name), false);
    verifyOthersUntouched(desk);
}

void TestFaults::hostileNamePif()
{
    QFETCH(QString, name);
    QFETCH(Kind, kind);
    Desk desk;
    layOut(desk, name, kind);
    desk.main->cmdPIF->click();
    QCOMPARE(desk.texts(), QStringList());
    // The PIF editor is started by its own path; the batch file's full path only reaches the
    // clipboard.
    QCOMPARE(desk.fake.programsStarted.size(), 1);
    QCOMPARE(desk.fake.programsStarted[0].name, desk.winDir + "/pifedit.exe");
    QCOMPARE(desk.fake.clipboard, std::optional<QString>(desk.file(name)));
    verifyOthersUntouched(desk);
}

void TestFaults::hostileNameDirectoryChange()
{
    QFETCH(QString, name);
    QFETCH(Kind, kind);
    Desk desk;
    layOut(desk, name, kind);
    // The name as a directory's, beside the batch directory; the link row links to a directory.
    const QString target = desk.root.filePath(name);
    if (kind == Kind::File) {
        QCOMPARE(::mkdir(native(target).constData(), 0755), 0);
        writeRaw(target + "/INSIDE.BAT", "REM inside\r\n");
    } else {
        fixture::makeDir(desk.root.filePath("real"));
        writeRaw(desk.root.filePath("real/INSIDE.BAT"), "REM inside\r\n");
        QVERIFY(::symlink("real", native(target).constData()) == 0);
    }
    desk.changeTo(target);
    const QByteArray stored = native(target + "/");
    if (2 + stored.size() > 128) {
        QCOMPARE(desk.texts(), (QStringList{expectedReport(platform::ERR_BAD_RECORD_LENGTH)}));
        QCOMPARE(desk.main->lblPath->text(), desk.batchDir + "/");
        return;
    }
    QCOMPARE(desk.texts(), QStringList());
    QCOMPARE(readRaw(desk.ini).left(2 + stored.size()), settingsRecord(stored, false));
    QCOMPARE(BatchPath, target + "/");
    QCOMPARE(entries(desk.main->fileBatch), QStringList{"INSIDE.BAT"});
    QCOMPARE(platform::currentDirectory(),
             kind == Kind::File ? target : desk.root.filePath("real"));
    verifyOthersUntouched(desk);
}

QTEST_MAIN(TestFaults)
#include "test_faults.moc"
