// SPDX-License-Identifier: GPL-3.0-or-later
// Starting a file by name: which command runs it, which names DOS can run exactly, and a real
// DOSBox running a batch file that leaves a file behind.

#include "platform/errors.h"
#include "platform/files/path_codec.h"
#include "platform/linux/linux_platform.h"
#include "platform/linux/program_start.h"
#include "thrown.h"
#include "temp_files.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

using platform::StartCommand;
using platform::startCommandFor;

namespace {

// Handed to startCommandFor() by the tests that check just the returned command or the error. None
// of them starts it, so the path is compared as text.
const QString dosbox = QStringLiteral("/usr/bin/dosbox");

// The PATH of this process for as long as it lives.
class ScopedPath {
public:
    // saved_ is filled in the initialiser list, before the body changes PATH. The argument is also
    // worked out first, so a caller may build it from the current PATH.
    explicit ScopedPath(const QByteArray &path) : saved_(qgetenv("PATH")) { qputenv("PATH", path); }
    // Runs on an early return too, which is how a failed QVERIFY or QCOMPARE leaves a test, so
    // later tests get the old PATH back.
    ~ScopedPath() { qputenv("PATH", saved_); }

private:
    QByteArray saved_;
};

} // namespace

// Works from the inside out: the rule for names, then the command startCommandFor() builds or the
// error it throws, then real processes started through LinuxPlatform::StartProgram(). Qt Test
// calls a slot's _data partner first and then the slot once for each row. The tests share dir_ and
// the process's current folder and PATH, so each one works in subfolders of its own and puts the
// other two back.
class TestProgramStart : public QObject {
    Q_OBJECT

private slots:
    void dosName_data();
    void dosName();
    void refusalSaysWhatIsAccepted();
    void batchFileRunsInDosBox_data();
    void batchFileRunsInDosBox();
    void refused_data();
    void refused();
    void otherProgramsStartAsThemselves();
    void otherProgramsRunByTheirExactName_data();
    void otherProgramsRunByTheirExactName();
    void folderThatIsNotUtf8IsRefused();
    void missingDosBoxIsTold();
    void dosBoxRunsTheBatchFile_data();
    void dosBoxRunsTheBatchFile();

private:
    // One directory for the whole run, not one per row. Rows therefore put their tag or folder
    // name into the paths they make, or they would meet each other's files.
    QTemporaryDir dir_;
};

void TestProgramStart::dosName_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<bool>("dos");
    QTest::newRow("plain") << "RUN.BAT" << true;
    QTest::newRow("lower case") << "run.bat" << true;
    QTest::newRow("eight letters") << "12345678.bat" << true;
    QTest::newRow("leading dash") << "-x.bat" << true;
    // Seven characters before the dot, so the length is fine and the punctuation alone is being
    // judged.
    QTest::newRow("DOS punctuation") << "$(b)!#&.bat" << true;
    QTest::newRow("apostrophe, braces, tilde") << "o'{k}~1.bat" << true;
    // One character over the limit that the row with eight letters just meets.
    QTest::newRow("nine letters") << "123456789.bat" << false;
    // "my batch" is exactly eight characters, so it is the space that refuses it, not the length.
    QTest::newRow("space") << "my batch.bat" << false;
    QTest::newRow("semicolon") << "a;b.bat" << false;
    QTest::newRow("percent") << "x%y.bat" << false;
    QTest::newRow("quote") << "a\"b.bat" << false;
    QTest::newRow("two dots") << "a.b.bat" << false;
    QTest::newRow("non-ASCII letter") << "\u00fcber.bat" << false;
    QTest::newRow("no name before the dot") << ".bat" << false;
    // The dollar sign and parentheses are accepted above; here the space refuses the name, and so
    // does its length of ten before the dot.
    QTest::newRow("shell substitution") << "$(touch x).bat" << false;
    QTest::newRow("brackets") << "a[b].bat" << false;
}

void TestProgramStart::dosName()
{
    QFETCH(QString, name);
    QFETCH(bool, dos);
    QCOMPARE(platform::isDosName(name), dos);
}

// The refusal's text lists the very characters a name may hold, no more and no fewer.
void TestProgramStart::refusalSaysWhatIsAccepted()
{
    const QString text = platform::errorText(platform::ERR_NOT_A_DOS_NAME);
    QVERIFY2(text.contains(QLatin1String("letters, digits or ")), qPrintable(text));
    // Cuts out what stands between "letters, digits or " and the next " before". That must be
    // single characters parted by spaces, as the split below looks for each one as a word of its
    // own.
    const QString listed = text.section(QLatin1String("letters, digits or "), 1)
                               .section(QLatin1String(" before"), 0, 0);
    // The printable ASCII characters from '!' to '~'. The space is left out because it is the
    // separator in the list.
    for (char16_t c = 0x21; c < 0x7f; ++c) {
        // A dot would make "A..BAT", which tests the rule about two dots and not the character.
        if (c == u'.')
            continue;
        const QChar ch(c);
        // The character is put second in a two-character name, so neither length nor an empty name
        // can be the reason for a refusal. For '%' the name tried is "A%.BAT".
        const bool accepted = platform::isDosName(QStringLiteral("A%1.BAT").arg(ch));
        // Letters and digits are covered by the words of the message and are not listed singly; in
        // this range they are just A-Z, a-z and 0-9.
        const bool said =
            ch.isLetterOrNumber() || listed.split(QLatin1Char(' ')).contains(QString(ch));
        QVERIFY2(accepted == said, qPrintable(QStringLiteral("'%1': accepted %2, listed %3 in: %4")
                                                  .arg(ch)
                                                  .arg(accepted)
                                                  .arg(said)
                                                  .arg(text)));
    }
}

void TestProgramStart::batchFileRunsInDosBox_data()
{
    QTest::addColumn<QString>("name");
    // True passes the name alone and leaves the folder argument to complete it; false passes the
    // full path.
    QTest::addColumn<bool>("bare");
    QTest::newRow("bare name") << "RUN.BAT" << true;
    QTest::newRow("bare name, mixed case") << "Run.Bat" << true;
    QTest::newRow("leading dash stays behind a slash") << "-x.bat" << true;
    QTest::newRow("absolute path") << "ABS.BAT" << false;
}

void TestProgramStart::batchFileRunsInDosBox()
{
    QFETCH(QString, name);
    QFETCH(bool, bare);
    // The tag brings spaces into the folder's name, so these rows also show that a space is
    // accepted there, though not in the file's name.
    const QString folder = dir_.filePath(QStringLiteral("bare %1").arg(QTest::currentDataTag()));
    QVERIFY(QDir().mkpath(folder));
    writeFile(folder + "/" + name, "echo\r\n");
    const StartCommand c = startCommandFor(bare ? name : folder + "/" + name, folder, dosbox);
    QCOMPARE(c.program, dosbox);
    // Both ways of naming the file must give the same absolute path, with its case kept. Since it
    // begins with a slash, "-x.bat" cannot be taken for an option.
    QCOMPARE(c.arguments, (QStringList{folder + "/" + name, "-exit"}));
    QVERIFY(c.arguments.first().startsWith('/'));
}

void TestProgramStart::refused_data()
{
    QTest::addColumn<QString>("folder");
    // What to create in the folder before the call; a trailing slash makes a folder instead of a
    // file.
    QTest::addColumn<QStringList>("files");
    QTest::addColumn<QString>("name");
    QTest::addColumn<int>("error");
    const int notDos = platform::ERR_NOT_A_DOS_NAME;
    QTest::newRow("missing") << "a" << QStringList{} << "GONE.BAT"
                             << int(platform::ERR_FILE_NOT_FOUND);
    QTest::newRow("missing folder on the way")
        << "b" << QStringList{} << "no/GONE.BAT" << int(platform::ERR_PATH_NOT_FOUND);
    QTest::newRow("no name") << "c" << QStringList{} << "" << int(platform::ERR_FILE_NOT_FOUND);
    QTest::newRow("a folder") << "d" << QStringList{"SUB.BAT/"} << "SUB.BAT"
                              << int(platform::ERR_PATH_FILE_ACCESS);
    // DOSBox would run another file, or none, for these.
    QTest::newRow("space runs its first word")
        << "e" << QStringList{"my batch.bat", "my.bat"} << "my batch.bat" << notDos;
    QTest::newRow("long name") << "f" << QStringList{"averylongname.bat"} << "averylongname.bat"
                               << notDos;
    QTest::newRow("non-ASCII") << "g" << QStringList{"\u00fcber.bat"} << "\u00fcber.bat" << notDos;
    // Two names that differ in case alone are one name to DOS, so which one would run is unclear.
    // The row needs a file system that tells the cases apart.
    QTest::newRow("twin in other case")
        << "h" << QStringList{"run.bat", "RUN.BAT"} << "run.bat" << notDos;
    QTest::newRow("twin folder in other case")
        << "i" << QStringList{"run.bat", "RUN.BAT/"} << "run.bat" << notDos;
    // RUN.BAT is itself a good DOS name and exists, so in this row and the next the refusal comes
    // from the folder.
    QTest::newRow("quote in the folder") << "j\"q" << QStringList{"RUN.BAT"} << "RUN.BAT" << notDos;
    QTest::newRow("percent in the folder")
        << "k%1" << QStringList{"RUN.BAT"} << "RUN.BAT" << notDos;
}

void TestProgramStart::refused()
{
    QFETCH(QString, folder);
    QFETCH(QStringList, files);
    QFETCH(QString, name);
    QFETCH(int, error);
    // Joined with + and not arg(), as one row's folder is literally "k%1".
    const QString path = dir_.filePath("refused/" + folder);
    QVERIFY(QDir().mkpath(path));
    for (const QString &f : files) {
        if (f.endsWith('/'))
            QVERIFY(QDir(path).mkdir(f.chopped(1)));
        else
            writeFile(path + "/" + f, "echo\r\n");
    }
    QCOMPARE(errorOf([&] { startCommandFor(name, path, dosbox); }), error);
}

void TestProgramStart::otherProgramsStartAsThemselves()
{
    const QString folder = dir_.filePath("programs");
    QVERIFY(QDir().mkpath(folder));
    writeFile(folder + "/-tool", "#!/bin/sh\n", QFile::ReadOwner | QFile::ExeOwner);
    writeFile(folder + "/notes.txt", "text\n", QFile::ReadOwner | QFile::WriteOwner);
    // No DOSBox path is given: a program that is not a batch file must start without one. The
    // leading dash is harmless once the name is a full path.
    const StartCommand c = startCommandFor("-tool", folder, QString());
    QCOMPARE(c.program, folder + "/-tool");
    QCOMPARE(c.arguments, QStringList());
    // Root may run anything with an execute bit; a plain text file has none.
    QCOMPARE(errorOf([&] { startCommandFor("notes.txt", folder, QString()); }),
             int(platform::ERR_PERMISSION_DENIED));
}

void TestProgramStart::otherProgramsRunByTheirExactName_data()
{
    // A program's name, as the list would show it (path_codec.h), and the error that refuses it;
    // 0: it runs.
    QTest::addColumn<QString>("name");
    QTest::addColumn<int>("error");
    QTest::newRow("spaces") << "my tool" << 0;
    QTest::newRow("quotes") << "it's \"q\"" << 0;
    QTest::newRow("semicolon, ampersand, pipe") << "a;b&c|d" << 0;
    QTest::newRow("command substitution") << "$(touch PWNED)" << 0;
    QTest::newRow("backticks") << "`touch PWNED`" << 0;
    QTest::newRow("leading dash") << "-rf" << 0;
    QTest::newRow("newline") << "two\nlines" << 0;
    QTest::newRow("glob") << "*" << 0;
    // The longest name common Linux file systems take.
    QTest::newRow("255 bytes") << QString(255, 'n') << 0;
    // QProcess hands a name on as UTF-8: it could only name another file.
    QTest::newRow("not UTF-8") << platform::decodePath("caf\xe9 \xff")
                               << int(platform::ERR_BAD_FILE_NAME);
}

void TestProgramStart::otherProgramsRunByTheirExactName()
{
    // Started for real: the program notes the name it was run by and its arguments. A shell that
    // saw the name would have split it, run what it names or left PWNED behind.
    QFETCH(QString, name);
    QFETCH(int, error);
    const QString folder = dir_.filePath(QStringLiteral("exact %1").arg(QTest::currentDataTag()));
    QVERIFY(QDir().mkpath(folder));
    const QByteArray native = platform::encodePath(folder + "/" + name);
    // Put beside the folder, not in it. A suffix added to the 255-byte name would make it too long
    // to create.
    const QString noted = folder + ".noted";
    // Ends every noted item with a zero byte, the one separator that cannot occur in a path; a
    // newline could be part of the name.
    const QByteArray script =
        "#!/bin/sh\nprintf '%s\\0' \"$0\" \"$@\" > '" + QFile::encodeName(noted) + "'\n";
    // Opened by its raw bytes so that the name that is not UTF-8 reaches the disk unchanged. It
    // has to be closed before the start, because Linux will not execute a file that is open for
    // writing.
    const int fd = ::open(native.constData(), O_WRONLY | O_CREAT | O_EXCL, 0755);
    QVERIFY(fd >= 0);
    QCOMPARE(::write(fd, script.constData(), size_t(script.size())), ssize_t(script.size()));
    ::close(fd);

    const QString cwd = QDir::currentPath();
    // StartProgram() gets a bare name, so the current folder is what leads to the file. It is put
    // back before any check on the result, since a failed check returns at once.
    QVERIFY(QDir::setCurrent(folder));
    platform::LinuxPlatform system(QStringLiteral("KESTROVA"));
    qint64 task = 0;
    const int thrown =
        errorOf([&] { task = system.StartProgram(name, platform::WINDOW_NORMAL_FOCUS); });
    QDir::setCurrent(cwd);
    QCOMPARE(thrown, error);
    if (error == 0) {
        QVERIFY(task > 0);
        // The shell creates the file before printf fills it, so its existence proves nothing yet.
        // The closing zero byte shows that the note is complete.
        QTRY_VERIFY_WITH_TIMEOUT(readFile(noted).endsWith('\0'), 10000);
        // Just the full path and one zero byte: the program was given no arguments, and the name
        // arrived in one piece.
        QCOMPARE(readFile(noted), native + '\0');
    } else {
        // There is no event to wait for when nothing starts, so a program started by mistake gets
        // a moment to leave its note.
        QTest::qWait(100);
        QVERIFY(!QFile::exists(noted));
    }
    // Looks wherever a shell might have run the command: the program's folder, the folder the test
    // began in and the one above.
    QVERIFY(!QFile::exists(folder + "/PWNED") && !QFile::exists(cwd + "/PWNED")
            && !QFile::exists(dir_.filePath("PWNED")));
    ::unlink(native.constData()); // QTemporaryDir cannot, for a name that is not UTF-8
}

void TestProgramStart::folderThatIsNotUtf8IsRefused()
{
    // QProcess hands arguments on as UTF-8: it could only name another folder, so nothing starts.
    const QByteArray folder = QFile::encodeName(dir_.path()) + "/caf\xe9";
    // Made with system calls, as the lone byte E9 is not valid UTF-8 and has to reach the disk as
    // it is.
    QCOMPARE(::mkdir(folder.constData(), 0755), 0);
    const int fd = ::open((folder + "/RUN.BAT").constData(), O_WRONLY | O_CREAT, 0644);
    QVERIFY(fd >= 0);
    ::close(fd);
    // Kept in a variable so that the clean-up below runs before the comparison, which may return.
    const int error =
        errorOf([&] { startCommandFor("RUN.BAT", platform::decodePath(folder), dosbox); });
    // QTemporaryDir cannot remove a name that is not UTF-8.
    ::unlink((folder + "/RUN.BAT").constData());
    ::rmdir(folder.constData());
    QCOMPARE(error, int(platform::ERR_BAD_FILE_NAME));
}

void TestProgramStart::missingDosBoxIsTold()
{
    const QString folder = dir_.filePath("no dosbox");
    QVERIFY(QDir().mkpath(folder));
    writeFile(folder + "/RUN.BAT", "echo\r\n");
    // An empty path stands for a DOSBox that was not found. The batch file exists and has a good
    // name, so nothing else can cause the error.
    QCOMPARE(errorOf([&] { startCommandFor("RUN.BAT", folder, QString()); }),
             int(platform::ERR_DOS_WINDOW_MISSING));

    // Through the platform: nothing named dosbox on the PATH.
    const ScopedPath emptyPath(QFile::encodeName(folder));
    platform::LinuxPlatform system(QStringLiteral("KESTROVA"));
    const QString cwd = QDir::currentPath();
    QVERIFY(QDir::setCurrent(folder));
    const int error =
        errorOf([&] { system.StartProgram("RUN.BAT", platform::WINDOW_NORMAL_FOCUS); });
    QDir::setCurrent(cwd);
    QCOMPARE(error, int(platform::ERR_DOS_WINDOW_MISSING));
    QVERIFY(platform::errorText(error).contains("install the package \"dosbox\""));
}

void TestProgramStart::dosBoxRunsTheBatchFile_data()
{
    QTest::addColumn<QString>("folder");
    QTest::addColumn<QString>("name");
    QTest::newRow("plain") << "plain"
                           << "WRITE.BAT";
    QTest::newRow("leading dash") << "dash"
                                  << "-w.bat";
    QTest::newRow("shell characters in the name") << "shell"
                                                  << "$(w)&.bat";
    // Holds a space, a semicolon, a command substitution, a non-ASCII letter and an apostrophe,
    // but no double quote or percent sign, which are refused in a folder.
    QTest::newRow("odd folder") << "sp ace;$(touch PWNED) d\u00edr'-"
                                << "Write.Bat";
}

void TestProgramStart::dosBoxRunsTheBatchFile()
{
    QFETCH(QString, folder);
    QFETCH(QString, name);
    // Looked up before PATH changes. Afterwards the search would find the script below, which
    // would then run itself over and over.
    const QString real = QStandardPaths::findExecutable(QStringLiteral("dosbox"));
    QVERIFY2(!real.isEmpty(), "dosbox is not installed (it is listed in packages.txt)");

    // A dosbox of our own first on the PATH: it notes its arguments and runs the real one under
    // timeout, with no screen or sound and its settings in the temporary directory.
    const QString bin = dir_.filePath("bin");
    QVERIFY(QDir().mkpath(bin));
    const QString argsFile = dir_.filePath(QStringLiteral("args-%1").arg(QTest::currentDataTag()));
    writeFile(bin + "/dosbox",
              "#!/bin/sh\n"
              "printf '%s\\0' \"$@\" > \"$KESTROVA_ARGS\"\n"
              "HOME=\"$KESTROVA_HOME\" SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy exec timeout 60 "
                  + QFile::encodeName(real) + " \"$@\"\n",
              QFile::ReadOwner | QFile::ExeOwner);
    // The script reads both variables when it runs, so they must be in this process's environment
    // before StartProgram() hands it on.
    qputenv("KESTROVA_ARGS", QFile::encodeName(argsFile));
    qputenv("KESTROVA_HOME", QFile::encodeName(dir_.path()));
    // The old PATH stays behind the new folder because the script still has to find timeout.
    const ScopedPath path(QFile::encodeName(bin) + ":" + qgetenv("PATH"));

    const QString batch = dir_.filePath("run/" + folder);
    QVERIFY(QDir().mkpath(batch));
    writeFile(batch + "/" + name, "@echo off\r\necho written by DOS> OUT.TXT\r\n");
    const QString cwd = QDir::currentPath();
    QVERIFY(QDir::setCurrent(batch));
    platform::LinuxPlatform system(QStringLiteral("KESTROVA"));
    const qint64 task = system.StartProgram(name, platform::WINDOW_NORMAL_FOCUS);
    QDir::setCurrent(cwd);
    QVERIFY(task > 0);

    // DOSBox's exit code says nothing; the file it leaves does. Its folder is the batch file's C:.
    QTRY_VERIFY_WITH_TIMEOUT(QFile::exists(batch + "/OUT.TXT"), 60000);
    // Tried again for a while, since the file can exist before DOSBox has written its text;
    // trimmed() drops the line end.
    QTRY_COMPARE(readFile(batch + "/OUT.TXT").trimmed(), QByteArray("written by DOS"));
    // Complete by now: the script writes its note before it starts DOSBox. It must hold two
    // arguments, the full path and -exit, so an odd folder such as "sp ace;..." was not split.
    QCOMPARE(readFile(argsFile), QFile::encodeName(batch + "/" + name) + '\0' + "-exit" + '\0');
    QVERIFY(!QFile::exists(batch + "/PWNED") && !QFile::exists(cwd + "/PWNED")
            && !QFile::exists(dir_.filePath("run/PWNED")));
}

QTEST_MAIN(TestProgramStart)
#include "test_program_start.moc"
