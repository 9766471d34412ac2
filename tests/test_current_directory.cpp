// SPDX-License-Identifier: GPL-3.0-or-later
// The process's current directory: entering one, the error when it cannot be entered, and paths made
// absolute against it.

#include "platform/errors.h"
#include "platform/files/current_directory.h"
#include "platform/files/path_codec.h"
#include "temp_files.h"
#include "thrown.h"
#include "unprivileged.h"
#include "temp_dir.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include <cstdlib>
#include <memory>
#include <unistd.h>

using namespace platform;

namespace {

// Checks changing the process's current directory and resolving paths against it, comparing raw
// bytes from getcwd so that the library's own answer is not the only evidence. initTestCase builds
// a small tree of awkward entries and records the starting directory. The current directory is
// shared by the whole process, so cleanup goes back to the start after every row; otherwise one
// row would decide where the next begins.
QByteArray cwdBytes()
{
    // With a null buffer and size 0, getcwd allocates the result itself, and it must be released
    // with free. On failure the pointer is null and the marker text is returned.
    const std::unique_ptr<char, decltype(&std::free)> cwd(::getcwd(nullptr, 0), &std::free);
    return cwd ? QByteArray(cwd.get()) : QByteArray("<none>");
}

} // namespace

class TestCurrentDirectory : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void cleanup();
    void entersTheDirectoryByItsBytes();
    void failureSaysWhy_data();
    void failureSaysWhy();
    void absolutePath_data();
    void absolutePath();

private:
    TempDir root_;
    QByteArray rootBytes_;
    QByteArray startDir_;
};

void TestCurrentDirectory::initTestCase()
{
    QVERIFY(root_.isValid());
    // getcwd reports a path with symbolic links resolved, so the root is made canonical too;
    // otherwise the byte comparisons would fail under a linked temporary directory.
    rootBytes_ = QFile::encodeName(QDir(root_.path()).canonicalPath());
    startDir_ = cwdBytes();
    touch(root_.filePath("a-file"));
    const QString locked = root_.filePath("locked");
    QVERIFY(QDir().mkdir(locked));
    // No permission bits at all: without the search bit, entering the directory is refused.
    QVERIFY(QFile::setPermissions(locked, QFileDevice::Permissions()));
    makeNativeDirectory(rootBytes_ + "/caf\xE9-base");
}

void TestCurrentDirectory::cleanupTestCase()
{
    // Gives the owner access back, so that a recursive removal of the tree can open the directory.
    QFile::setPermissions(root_.filePath("locked"),
                          QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
}

void TestCurrentDirectory::cleanup()
{
    QCOMPARE(::chdir(startDir_.constData()), 0);
}

void TestCurrentDirectory::entersTheDirectoryByItsBytes()
{
    const QByteArray dir = rootBytes_ + "/caf\xE9";
    makeNativeDirectory(dir);
    QCOMPARE(thrownNumber([&] { setCurrentDirectory(decodePath(dir)); }), -1);
    QCOMPARE(cwdBytes(), dir);
    // The lone byte E9 is not valid UTF-8, so a lossy decoding would not give the same bytes back.
    QCOMPARE(encodePath(currentDirectory()), dir);
}

void TestCurrentDirectory::failureSaysWhy_data()
{
    QTest::addColumn<QString>("name"); // under the temporary root
    QTest::addColumn<int>("error");
    QTest::newRow("missing") << "missing" << int(ERR_PATH_NOT_FOUND);
    QTest::newRow("missing on the way") << "missing/deeper" << int(ERR_PATH_NOT_FOUND);
    QTest::newRow("a file") << "a-file" << int(ERR_PATH_NOT_FOUND);
    // The system tells a file used as a directory from a missing name, but both must arrive as the
    // same error number.
    QTest::newRow("through a file") << "a-file/deeper" << int(ERR_PATH_NOT_FOUND);
    QTest::newRow("no permission") << "locked" << int(ERR_PERMISSION_DENIED);
    QTest::newRow("longer than a path may be")
        << QString(5000, QLatin1Char('d')) << int(ERR_BAD_FILE_NAME);
}

void TestCurrentDirectory::failureSaysWhy()
{
    QFETCH(QString, name);
    QFETCH(int, error);
    const QString dir = root_.filePath(name);
    // Without capabilities, so that root meets the permission bits too.
    int thrown = 0;
    QVERIFY(
        runWithoutCapabilities([&] { thrown = thrownNumber([&] { setCurrentDirectory(dir); }); }));
    QCOMPARE(thrown, error);
    // A failed change must leave the process where it was.
    QCOMPARE(cwdBytes(), startDir_);
}

void TestCurrentDirectory::absolutePath_data()
{
    QTest::addColumn<QString>("path");
    QTest::addColumn<QString>("expected"); // "@" stands for the current directory
    // A lone low surrogate, 0xDC00 + 0xE9, stands for the byte E9.
    const QString e9 = QString(QChar(0xDCE9));
    QTest::newRow("empty") << ""
                           << "@";
    QTest::newRow("dot") << "./"
                         << "@";
    // None of these directories is created, so ".." is resolved on the text alone: b and ".."
    // cancel out, and the last slash goes.
    QTest::newRow("relative") << "a/b/../c/"
                              << "@/a/c";
    QTest::newRow("relative, escaped byte") << "caf" + e9 + "/./x"
                                            << "@/caf" + e9 + "/x";
    QTest::newRow("absolute") << "/x/./y//z/"
                              << "/x/y/z";
    QTest::newRow("absolute, escaped byte") << "/caf" + e9 + "/../caf" + e9 << "/caf" + e9;
    QTest::newRow("root") << "/"
                          << "/";
    QTest::newRow("above the root") << "/../x"
                                    << "/x";
}

void TestCurrentDirectory::absolutePath()
{
    QFETCH(QString, path);
    QFETCH(QString, expected);
    const QByteArray dir = rootBytes_ + "/caf\xE9-base";
    QCOMPARE(::chdir(dir.constData()), 0);
    // Rows without "@" are absolute and must come out the same whatever the current directory is.
    expected.replace(QLatin1Char('@'), decodePath(dir));
    // Qualified because the test slot of the same name hides the function under test.
    QCOMPARE(platform::absolutePath(path), expected);
}

QTEST_GUILESS_MAIN(TestCurrentDirectory)
#include "test_current_directory.moc"
