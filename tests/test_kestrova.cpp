// SPDX-License-Identifier: GPL-3.0-or-later
// The main window as it opens: its picture, the names other windows reach it by, its menu and tab
// order, and start-up with every state the settings file and the Windows directory can be in.

#include "fake_platform.h"
#include "golden_image.h"
#include "main_window/kestrova.h"
#include "main_window/settings_file.h"
#include "platform/controls/accessibility.h"
#include "platform/errors.h"
#include "platform/linux/linux_platform.h"
#include "platform/look/look.h"
#include "reset_globals.h"
#include "shared/program_title.h"
#include "installation.h"
#include "list_entries.h"

#include <QtTest>
#include <QAccessible>
#include <QApplication>
#include <QMenuBar>
#include <QProxyStyle>
#include <QScreen>
#include <QStyle>

#include <memory>

namespace {

// A Windows directory and a batch directory in one temporary tree; the settings file as the
// program writes it, or any bytes.
struct Installation : BasicInstallation<> {
    void store(const QString &directory) { settings_file::writeBatchPath(ini, directory); }
    // For the malformed records only; every other record is the program's own.
    void storeBytes(const QByteArray &bytes) { writeFile(ini, bytes); }
};

// The scripted platform, but with the Windows directory as the real backend finds it.
struct RealWindowsDirectory : FakePlatform {
    platform::LinuxPlatform backend{programTitle()};
    uint16_t GetWindowsDirectory(char *buffer, uint16_t size) override
    {
        return backend.GetWindowsDirectory(buffer, size);
    }
};

template <auto Member> QObject *member(formBatch &form)
{
    return form.*Member;
}
using Member = QObject *(*)(formBatch &);

const QString rootFile = QStringLiteral("/kestrova.inf");

} // namespace

Q_DECLARE_METATYPE(Member)

class TestMainWindow : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void looksAsPictured();
    void pathLabelBreaksALongPathAtAWordBoundary();
    void controlsAreNamed_data();
    void controlsAreNamed();
    void tabOrderAndFocus();
    void optionsMenu();
    void window();
    void startUp_data();
    void startUp();
    void startUpMakesTheBatchDirectoryCurrent();
    void firstStartListsTheWindowsDirectory();
    void noUsableWindowsDirectory_data();
    void noUsableWindowsDirectory();
    void manyFilesAreListed();
    void largeDirectoryFillsInAfterTheWindowIsMade();
    void controlsReadForScreenReaders();

private:
    QString startDir_;
};

void TestMainWindow::initTestCase()
{
    startDir_ = QDir::currentPath();
    platform::applyClassicLook(*qApp);
    platform::installAccessibility();
    QCOMPARE(qRound(QGuiApplication::primaryScreen()->logicalDotsPerInch()), 96);
}

void TestMainWindow::looksAsPictured()
{
    // The picture is the client area with its menu bar at 96 dpi. The control font is a bitmap font
    // and the look ignores the desktop, so every pixel is fixed, under any X server as well.
    Installation inst;
    for (const char *name : {"BACKUP.BAT", "build.bat", "Clean.bat", "network.bat"})
        touch(inst.batchDir + "/" + name);
    inst.store(inst.batchDir + "/");
    inst.fake.freeResources = 65; // the meter's starting text, should a tick come before the grab
    formBatch form;
    // As the directory chooser would leave it: the picture must not show where the temporary
    // directory happens to lie.
    form.lblPath->setText("/tmp/shot/bat/");
    form.show();
    QVERIFY(QTest::qWaitForWindowActive(&form));
    const QString differences =
        differencesFromGolden(form.grab().toImage(), docsPicture("main-window.png"));
    QVERIFY2(differences.isEmpty(), qPrintable(differences));
    QDir::setCurrent(startDir_);
}

void TestMainWindow::pathLabelBreaksALongPathAtAWordBoundary()
{
    // Its first line holds what fits up to a word boundary and sits at the top; the rest goes to
    // lines below, which the label is too low to show.
    Installation inst;
    formBatch form;
    const QString start = "/home/ann/Batch Files/";
    form.lblPath->setText(start);
    const QImage firstLine = form.lblPath->grab().toImage();
    form.lblPath->setText(start + "EveryNightBeforeTheBackupRunsThroughTheOffice/");
    QCOMPARE(form.lblPath->grab().toImage(), firstLine);
}

void TestMainWindow::controlsAreNamed_data()
{
    // Other windows, the tests and screen readers find the controls by these names.
    QTest::addColumn<QString>("name");
    QTest::addColumn<Member>("control");
    QTest::addColumn<QString>("container");
    const struct {
        const char *name;
        Member control;
        const char *container;
    } table[] = {
        {"lblResource", member<&formBatch::lblResource>, "client"},
        {"Timer1", member<&formBatch::Timer1>, "formBatch"},
        {"cmdReboot", member<&formBatch::cmdReboot>, "client"},
        {"cmdRestart", member<&formBatch::cmdRestart>, "client"},
        {"cmdPIF", member<&formBatch::cmdPIF>, "client"},
        {"lblBatchDir", member<&formBatch::lblBatchDir>, "client"},
        {"lblDescribe", member<&formBatch::lblDescribe>, "client"},
        {"lblDescription", member<&formBatch::lblDescription>, "client"},
        {"lblHelp", member<&formBatch::lblHelp>, "client"},
        {"pnlFiles", member<&formBatch::pnlFiles>, "client"},
        {"fileBatch", member<&formBatch::fileBatch>, "pnlFiles"},
        {"lblCountFiles", member<&formBatch::lblCountFiles>, "pnlFiles"},
        {"cmdUpdate", member<&formBatch::cmdUpdate>, "client"},
        {"cmdEdit", member<&formBatch::cmdEdit>, "client"},
        {"cmdDelete", member<&formBatch::cmdDelete>, "client"},
        {"cmdView", member<&formBatch::cmdView>, "client"},
        {"cmdExit", member<&formBatch::cmdExit>, "client"},
        {"cmdMakeBatch", member<&formBatch::cmdMakeBatch>, "client"},
        {"cmdRunBatch", member<&formBatch::cmdRunBatch>, "client"},
        {"lblPath", member<&formBatch::lblPath>, "client"},
    };
    for (const auto &row : table)
        QTest::newRow(row.name) << row.name << row.control << row.container;
}

void TestMainWindow::controlsAreNamed()
{
    QFETCH(QString, name);
    QFETCH(Member, control);
    QFETCH(QString, container);
    Installation inst;
    formBatch form;
    QObject *found = form.findChild<QObject *>(name);
    QVERIFY2(found, qPrintable(name));
    QCOMPARE(found, control(form));
    QCOMPARE(found->parent()->objectName(), container);
    QCOMPARE(form.findChildren<QObject *>(name).size(), 1);
}

void TestMainWindow::tabOrderAndFocus()
{
    Installation inst;
    formBatch form;
    form.show();
    QVERIFY(QTest::qWaitForWindowActive(&form));
    QCOMPARE(QApplication::focusWidget(), form.cmdRunBatch);
    const QStringList expected = {"cmdRunBatch", "cmdMakeBatch", "cmdExit",   "cmdView",
                                  "cmdDelete",   "cmdEdit",      "cmdUpdate", "fileBatch",
                                  "cmdPIF",      "cmdRestart",   "cmdReboot"};
    QStringList visited;
    for (int i = 0; i < expected.size(); ++i) {
        visited << QApplication::focusWidget()->objectName();
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    }
    QCOMPARE(visited, expected);
    QCOMPARE(QApplication::focusWidget(), form.cmdRunBatch); // and round again
}

void TestMainWindow::optionsMenu()
{
    Installation inst;
    formBatch form;
    const QList<QAction *> menus = form.menuBar()->actions();
    QCOMPARE(menus.size(), 1);
    QCOMPARE(menus[0]->text(), QStringLiteral("Options"));
    QCOMPARE(menus[0]->menu(), form.mnuOptions);
    QCOMPARE(form.mnuOptions->objectName(), QStringLiteral("mnuOptions"));
    QVERIFY(!form.mnuOptions->separatorsCollapsible());
    const QStringList expected = {"XXXXX|",
                                  "mnuPIF|PIF Editor",
                                  "XXXXXX|",
                                  "mnuRun|Run Selected File",
                                  "mnuView|View Selected File",
                                  "mnuEdit|Edit Selected File",
                                  "X|",
                                  "mnuMake|Make a New Batch File",
                                  "mnuDelete|Delete Selected File",
                                  "XXXXXXX|",
                                  "mnuExit|Exit Program",
                                  "XX|",
                                  "mnuAbout|About Kestrova"};
    QStringList shown;
    for (QAction *a : form.mnuOptions->actions()) {
        shown << a->objectName() + "|" + (a->isSeparator() ? QString() : a->text());
        QVERIFY(a->isEnabled() && a->isVisible() && !a->isChecked() && !a->menu());
        QVERIFY(a->shortcut().isEmpty());
    }
    QCOMPARE(shown, expected);
}

void TestMainWindow::window()
{
    Installation inst;
    formBatch form;
    QCOMPARE(form.windowTitle(), QStringLiteral("Kestrova"));
    // Qt's Windows style whatever the desktop theme, drawing the menu bar's overflow chevron itself.
    const auto *style = qobject_cast<const QProxyStyle *>(form.style());
    QVERIFY(style);
    QCOMPARE(style->baseStyle()->name(), QStringLiteral("windows"));
    const QImage chevron =
        style->standardIcon(QStyle::SP_ToolBarHorizontalExtensionButton).pixmap(8, 7).toImage();
    QCOMPARE(chevron.size(), QSize(8, 7));
    QCOMPARE(chevron.pixelColor(0, 0), QColor(Qt::black));
    form.show();
    QVERIFY(QTest::qWaitForWindowExposed(&form));
    QCOMPARE(form.centralWidget()->size(), QSize(5625 / 15, 5610 / 15));
    QVERIFY(!form.windowIcon().isNull());
    QCOMPARE(form.palette().color(QPalette::Window), QColor(192, 192, 192));
    QCOMPARE(form.Timer1->interval(), 1000);
    QVERIFY(form.Timer1->isActive());
    QCOMPARE(form.windowState(), Qt::WindowNoState);
    // Centred with the outer size known at load time: the window manager's frame, added later, may
    // shift it by half its own size.
    const QRect screen = QGuiApplication::primaryScreen()->geometry();
    const QRect frame = form.frameGeometry();
    const QSize slack = (frame.size() - form.geometry().size()) / 2 + QSize(1, 1);
    QVERIFY2(qAbs(frame.center().x() - screen.center().x()) <= slack.width(), "not centred across");
    QVERIFY2(qAbs(frame.center().y() - screen.center().y()) <= slack.height(), "not centred down");
    // Resizing moves no control.
    const QRect before = form.cmdReboot->geometry();
    form.resize(900, 700);
    QCOMPARE(form.cmdReboot->geometry(), before);
}

void TestMainWindow::startUp_data()
{
    // What the settings file holds (a directory the program stored, @ standing for the batch
    // directory, or the bytes of a malformed record), the files in the batch directory, and what
    // the window then shows.
    QTest::addColumn<QString>("stored");
    QTest::addColumn<QByteArray>("malformed");
    QTest::addColumn<QStringList>("files");
    QTest::addColumn<QString>("path");
    QTest::addColumn<QStringList>("listed");
    QTest::addColumn<QString>("count");
    const QStringList mixed = {"ALPHA.BAT", "beta.bat", "Gamma.Bat",
                               "notes.txt", "bat",      "x.bat.txt"};
    QTest::newRow("three of six files")
        << "@" << QByteArray() << mixed << "@" << QStringList{"ALPHA.BAT", "beta.bat", "Gamma.Bat"}
        << "3 Files";
    QTest::newRow("one file") << "@" << QByteArray() << QStringList{"run.bat"} << "@"
                              << QStringList{"run.bat"} << "1 Files";
    QTest::newRow("empty directory")
        << "@" << QByteArray() << QStringList{} << "@" << QStringList{} << "0 Files";
    QTest::newRow("directory gone")
        << "/no/such/dir/" << QByteArray() << mixed << "/no/such/dir/" << QStringList{} << " ";
    QTest::newRow("one byte") << QString() << QByteArray("\x01") << mixed << " " << QStringList{}
                              << " ";
    QTest::newRow("length over 126")
        << QString() << QByteArray("\x7f\x00", 2) + QByteArray(126, '/') << mixed << " "
        << QStringList{} << " ";
    QTest::newRow("length past the end")
        << QString() << QByteArray("\x40\x00/tmp/", 7) << mixed << " " << QStringList{} << " ";
}

void TestMainWindow::startUp()
{
    QFETCH(QString, stored);
    QFETCH(QByteArray, malformed);
    QFETCH(QStringList, files);
    QFETCH(QString, path);
    QFETCH(QStringList, listed);
    QFETCH(QString, count);
    Installation inst;
    for (const QString &f : files)
        touch(inst.batchDir + "/" + f);
    QDir(inst.batchDir).mkdir("sub.bat"); // a directory is never listed
    if (malformed.isEmpty())
        inst.store(stored.replace("@", inst.batchDir + "/"));
    else
        inst.storeBytes(malformed);
    const QByteArray bytes = inst.stored();
    path.replace("@", inst.batchDir + "/");

    formBatch form;
    QCOMPARE(form.lblPath->text(), path);
    QCOMPARE(entries(form.fileBatch), listed);
    QCOMPARE(form.lblCountFiles->text(), count);
    QCOMPARE(form.fileBatch->listIndex(), -1);
    QVERIFY(inst.fake.msgBoxes.isEmpty());
    QCOMPARE(inst.stored(), bytes); // start-up never rewrites the settings file
    QCOMPARE(WinDir, inst.winDir + "/");
    QCOMPARE(IniFile, inst.winDir + "/kestrova.inf");
    QDir::setCurrent(startDir_);
}

void TestMainWindow::startUpMakesTheBatchDirectoryCurrent()
{
    Installation inst;
    inst.store(inst.batchDir + "/");
    formBatch form;
    QCOMPARE(BatchPath, inst.batchDir + "/");
    QCOMPARE(QDir::currentPath(), QDir(inst.batchDir).canonicalPath());
    QDir::setCurrent(startDir_);
}

void TestMainWindow::firstStartListsTheWindowsDirectory()
{
    Installation inst;
    touch(inst.winDir + "/setup.bat");
    QVERIFY(!QFile::exists(inst.ini));
    formBatch form;
    QVERIFY(inst.fake.msgBoxes.isEmpty());
    QCOMPARE(inst.stored(), QByteArray()); // created, empty
    QCOMPARE(BatchPath, QString());
    QCOMPARE(form.lblPath->text(), QString());
    QCOMPARE(form.fileBatch->path(), inst.winDir);
    QCOMPARE(entries(form.fileBatch), QStringList{"setup.bat"});
    QCOMPARE(form.lblCountFiles->text(), QStringLiteral("1 Files"));
    QDir::setCurrent(startDir_);
}

void TestMainWindow::noUsableWindowsDirectory_data()
{
    // XDG_CONFIG_HOME for the real backend, @ standing for a temporary directory holding a regular
    // file "file"; empty: the query fails outright.
    QTest::addColumn<QString>("configHome");
    QTest::newRow("query fails") << QString();
    QTest::newRow("configuration path over 4096 bytes")
        << "@" + QString("/" + QString(255, 'd')).repeated(17);
    QTest::newRow("configuration home is a file") << "@/file";
}

void TestMainWindow::noUsableWindowsDirectory()
{
    // GetWindowsDir then answers "/", the root, which is the system's: nothing is stored there,
    // read from there or listed from there, and start-up stays silent.
    QFETCH(QString, configHome);
    QTemporaryDir home;
    touch(home.filePath("file"));
    const QByteArray savedHome = qgetenv("XDG_CONFIG_HOME");
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(configHome.replace("@", home.path())));
    auto restore = qScopeGuard([&] { qputenv("XDG_CONFIG_HOME", savedHome); });
    const std::unique_ptr<FakePlatform> fake = configHome.isEmpty()
                                                   ? std::make_unique<FakePlatform>()
                                                   : std::make_unique<RealWindowsDirectory>();
    const bool rootFileExisted = QFile::exists(rootFile);
    resetGlobals();

    formBatch form;
    QCOMPARE(WinDir, QStringLiteral("/"));
    QVERIFY(fake->msgBoxes.isEmpty());
    QCOMPARE(form.lblPath->text(), QString());
    QCOMPARE(form.fileBatch->path(), QString());
    QCOMPARE(form.fileBatch->listCount(), 0);
    QCOMPARE(form.lblCountFiles->text(), QStringLiteral(" "));
    QCOMPARE(IniFile, QString());
    QCOMPARE(BatchPath, QString());
    QCOMPARE(QFile::exists(rootFile), rootFileExisted);

    // A later refresh fails with a number its caller reports, still without opening anything.
    try {
        form.RefreshBatchList();
        QFAIL("refreshed without a Windows directory");
    } catch (const platform::PlatformError &e) {
        QCOMPARE(e.number(), int(platform::ERR_PATH_NOT_FOUND));
    }
    QCOMPARE(IniFile, QString());
    QCOMPARE(QFile::exists(rootFile), rootFileExisted);
    QDir::setCurrent(startDir_);
}

void TestMainWindow::manyFilesAreListed()
{
    Installation inst;
    for (int i = 0; i < 10000; ++i) {
        QFile f(
            QStringLiteral("%1/F%2.BAT").arg(inst.batchDir).arg(9999 - i, 5, 10, QLatin1Char('0')));
        QVERIFY(f.open(QIODevice::WriteOnly));
    }
    inst.store(inst.batchDir + "/");
    formBatch form;
    // Read as the window waits for the first screens only; the count once all is read.
    QTRY_COMPARE(form.lblCountFiles->text(), QStringLiteral("10000 Files"));
    QCOMPARE(form.fileBatch->list(0), QStringLiteral("F00000.BAT"));
    QCOMPARE(form.fileBatch->list(9999), QStringLiteral("F09999.BAT"));
    QDir::setCurrent(startDir_);
}

// A directory of many reads does not hold the window up: the window is made with what the first
// reads gave, the rest fills in, the count comes once all is read.
void TestMainWindow::largeDirectoryFillsInAfterTheWindowIsMade()
{
    Installation inst;
    QStringList all;
    for (int i = 0; i < 20000; ++i) {
        all << QStringLiteral("Run-the-nightly-backup-of-the-work-disk-%1.BAT")
                   .arg(i, 6, 10, QLatin1Char('0'));
        QFile f(inst.batchDir + "/" + all.last());
        QVERIFY(f.open(QIODevice::WriteOnly));
    }
    inst.store(inst.batchDir + "/");
    formBatch form;
    QVERIFY(!form.fileBatch->listComplete());
    QCOMPARE(form.lblPath->text(), inst.batchDir + "/");
    QCOMPARE(QDir::currentPath(), inst.batchDir);
    QCOMPARE(form.lblCountFiles->text(), QString());
    const int first = form.fileBatch->listCount();
    QVERIFY2(first > 0 && first < all.size(), qPrintable(QString::number(first)));
    form.fileBatch->setListIndex(0);
    const QString highlighted = form.fileBatch->fileName();

    QTRY_COMPARE_WITH_TIMEOUT(form.lblCountFiles->text(), QStringLiteral("20000 Files"), 10000);
    QVERIFY(form.fileBatch->listComplete());
    QCOMPARE(form.fileBatch->list(0), all.first());
    QCOMPARE(form.fileBatch->list(19999), all.last());
    // The highlight stayed on its file as the rest came in.
    QCOMPARE(form.fileBatch->fileName(), highlighted);
    QDir::setCurrent(startDir_);
}

void TestMainWindow::controlsReadForScreenReaders()
{
    Installation inst;
    formBatch form;
    form.show();
    for (auto *panel : {form.lblResource, form.lblBatchDir, form.pnlFiles}) {
        QAccessibleInterface *a = QAccessible::queryAccessibleInterface(panel);
        QVERIFY(a);
        QCOMPARE(a->text(QAccessible::Name), panel->caption());
    }
    QAccessibleInterface *update = QAccessible::queryAccessibleInterface(form.cmdUpdate);
    QVERIFY(!update->text(QAccessible::Name).trimmed().isEmpty());
    QCOMPARE(QAccessible::queryAccessibleInterface(form.cmdRunBatch)->text(QAccessible::Name),
             QStringLiteral("Run"));
    // Labels read as the text they show, and say what they are for.
    for (QLabel *label : {form.lblCountFiles, form.lblPath}) {
        QAccessibleInterface *a = QAccessible::queryAccessibleInterface(label);
        QCOMPARE(a->text(QAccessible::Name), label->text());
        QVERIFY(!a->text(QAccessible::Description).isEmpty());
    }
}

QTEST_MAIN(TestMainWindow)
#include "test_kestrova.moc"
