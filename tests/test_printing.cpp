// SPDX-License-Identifier: GPL-3.0-or-later
// Printing for real: the text put on PDF pages and read back with pdftotext, and a job sent through
// a CUPS server of the test's own (its own configuration, socket and spool under a temporary
// directory) to a cups-pdf queue, arriving as a PDF that holds the text.

#include "platform/errors.h"
#include "platform/linux/printing.h"
#include "thrown.h"

#include <QtTest>
#include <QPrinter>
#include <QProcess>
#include <QTemporaryDir>

#include <csignal>
#include <pwd.h>
#include <sys/prctl.h>
#include <unistd.h>

using namespace platform;

namespace {

// The text of a PDF, its layout kept; empty when pdftotext fails.
QString pdfText(const QString &pdf)
{
    QProcess p;
    p.start(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), pdf, QStringLiteral("-")});
    if (!p.waitForFinished(30000) || p.exitCode() != 0)
        return QString();
    return QString::fromUtf8(p.readAllStandardOutput());
}

int pdfPages(const QString &pdf)
{
    QProcess p;
    p.start(QStringLiteral("pdfinfo"), {pdf});
    p.waitForFinished(30000);
    const QString info = QString::fromUtf8(p.readAllStandardOutput());
    static const QRegularExpression pages(QStringLiteral("Pages:\\s+(\\d+)"));
    return pages.match(info).captured(1).toInt();
}

// A cupsd of the test's own, with one cups-pdf queue "PDF" as the default printer. Ended by its pid
// when it goes, and by the kernel should the test die first.
class PrivateCups {
public:
    explicit PrivateCups(const QString &root) : root_(root)
    {
        for (const char *d : {"etc", "spool/tmp", "cache", "state", "log"})
            QDir().mkpath(root_ + "/" + d);
        socket_ = root_ + "/cups.sock";
        write("etc/cupsd.conf",
              QStringLiteral("Listen %1\n"
                             "LogLevel warn\n"
                             "WebInterface No\n"
                             "Browsing No\n"
                             "DefaultAuthType None\n"
                             "<Location />\n  Order allow,deny\n  Allow all\n</Location>\n"
                             "<Policy default>\n  <Limit All>\n    Order allow,deny\n"
                             "    Allow all\n  </Limit>\n</Policy>\n")
                  .arg(socket_));
        write("etc/cups-files.conf",
              QStringLiteral("ServerRoot %1/etc\nRequestRoot %1/spool\n"
                             "TempDir %1/spool/tmp\nCacheDir %1/cache\n"
                             "StateDir %1/state\nAccessLog %1/log/access_log\n"
                             "ErrorLog %1/log/error_log\nPageLog %1/log/page_log\n"
                             "ServerBin /usr/lib/cups\nDataDir /usr/share/cups\n"
                             "SystemGroup root\nSandboxing Relaxed\n")
                  .arg(root_));
        daemon_.setProgram(QStringLiteral("/usr/sbin/cupsd"));
        daemon_.setArguments(
            {"-f", "-c", root_ + "/etc/cupsd.conf", "-s", root_ + "/etc/cups-files.conf"});
        daemon_.setProcessChannelMode(QProcess::ForwardedChannels);
        daemon_.setChildProcessModifier([] { ::prctl(PR_SET_PDEATHSIG, SIGTERM); });
        daemon_.start();
        if (!daemon_.waitForStarted())
            return;
        for (int i = 0; i < 200 && !QFileInfo::exists(socket_); ++i)
            QTest::qWait(50);
        up_ = QFileInfo::exists(socket_)
              && admin({"-p", "PDF", "-v", "cups-pdf:/", "-m", "lsb/usr/cups-pdf/CUPS-PDF_opt.ppd",
                        "-o", "pdftops-renderer-default=pdftocairo", "-E"})
              && admin({"-d", "PDF"});
    }
    ~PrivateCups() { stop(); }

    bool up() const { return up_; }
    QString socket() const { return socket_; }
    QString log() const
    {
        QFile f(root_ + "/log/error_log");
        return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
    }
    void stop()
    {
        if (daemon_.state() == QProcess::NotRunning)
            return;
        ::kill(pid_t(daemon_.processId()), SIGTERM);
        if (!daemon_.waitForFinished(10000)) {
            ::kill(pid_t(daemon_.processId()), SIGKILL);
            daemon_.waitForFinished(5000);
        }
    }

    QProcessEnvironment clientEnvironment(const QString &home) const
    {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("CUPS_SERVER", socket_);
        env.insert("HOME", home);
        env.insert("QT_QPA_PLATFORM", "offscreen");
        return env;
    }

private:
    void write(const char *name, const QString &text)
    {
        QFile f(root_ + "/" + name);
        if (f.open(QIODevice::WriteOnly))
            f.write(text.toUtf8());
    }
    bool admin(const QStringList &args)
    {
        QProcess p;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("CUPS_SERVER", socket_);
        p.setProcessEnvironment(env);
        p.start(QStringLiteral("lpadmin"), args);
        return p.waitForFinished(30000) && p.exitStatus() == QProcess::NormalExit
               && p.exitCode() == 0;
    }

    QString root_, socket_;
    QProcess daemon_;
    bool up_ = false;
};

struct ChildResult {
    int exitCode;
    QString output;
};

ChildResult printChild(const QProcessEnvironment &env, const QStringList &args)
{
    QProcess p;
    p.setProcessEnvironment(env);
    p.start(QStringLiteral(PRINT_CHILD), args);
    if (!p.waitForFinished(60000)) {
        p.kill();
        p.waitForFinished();
        return {-1, QStringLiteral("timed out")};
    }
    return {p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -2,
            QString::fromUtf8(p.readAllStandardOutput()).trimmed()};
}

// Where cups-pdf puts the jobs of the user we run as: the PDF folder of their home.
QString cupsPdfFolder()
{
    const passwd *pw = ::getpwuid(::geteuid());
    return pw ? QString::fromLocal8Bit(pw->pw_dir) + "/PDF" : QString();
}

} // namespace

class TestPrinting : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void printsToAPdfFile();
    void printerThatCannotBeOpened();
    void withoutCupsPrintsToAFile();
    void throughItsOwnCups();

private:
    // Where this process's own cupsd will listen. CUPS clients take the server once per process,
    // so it is set before anything here asks CUPS for its printers.
    QTemporaryDir cupsRoot_;
};

void TestPrinting::initTestCase()
{
    qputenv("CUPS_SERVER", QFile::encodeName(cupsRoot_.filePath("cups/cups.sock")));
    if (QStandardPaths::findExecutable("pdftotext").isEmpty())
        QFAIL("pdftotext is missing: install poppler-utils");
}

void TestPrinting::printsToAPdfFile()
{
    QTemporaryDir dir;
    const QString pdf = dir.filePath("out.pdf");
    QString text = QStringLiteral("REM Prints the disk\r\n@echo off\r\n\tdir /w\r\n");
    text += "L" + QString(300, 'x') + "END\r\n"; // wider than the page
    for (int i = 1; i <= 150; ++i)
        text += QStringLiteral("echo line %1\r\n").arg(i);
    text += QString::fromUtf8("echo caf\u00e9 \u00a3 \u00e9t\u00e9\r\n");
    text += "echo lf one\necho lf two\recho cr three\r\n"; // a file's own line ends start lines too
    text += "\r\n\r\n\r\n";                                // empty lines at the end

    QPrinter printer(QPrinter::HighResolution);
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(pdf);
    printText(printer, text);

    const QString read = pdfText(pdf);
    QVERIFY2(read.contains("REM Prints the disk"), qPrintable(read.left(500)));
    QVERIFY(read.contains("@echo off"));
    QVERIFY(read.contains(QRegularExpression("^\\s+dir /w", QRegularExpression::MultilineOption)));
    QCOMPARE(read.count('x'), 300); // the long line wraps, nothing is cut off
    QVERIFY(read.contains("END"));
    QVERIFY(read.contains("echo line 1\n") || read.contains("echo line 1 "));
    QVERIFY(read.contains("echo line 150"));
    QVERIFY(read.contains(QString::fromUtf8("caf\u00e9 \u00a3 \u00e9t\u00e9")));
    for (const char *line : {"^echo lf one$", "^echo lf two$", "^echo cr three$"})
        QVERIFY2(read.contains(QRegularExpression(line, QRegularExpression::MultilineOption)),
                 line);
    // 150 lines take more than one page; the empty lines at the end start none.
    const int pages = pdfPages(pdf);
    QVERIFY2(pages >= 2, qPrintable(QString::number(pages)));
    const QStringList pageTexts = read.split('\f');
    QCOMPARE(pageTexts.size(), pages + 1);
    QVERIFY(pageTexts[pages - 1].contains(QString::fromUtf8("caf\u00e9")));
}

void TestPrinting::printerThatCannotBeOpened()
{
    QTemporaryDir dir;
    QPrinter printer(QPrinter::HighResolution);
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(dir.filePath("missing/out.pdf"));
    QCOMPARE(thrownNumber([&] { printText(printer, "echo\r\n"); }), int(ERR_PRINTER));
}

// Without CUPS the Print dialog offers only a PDF file, which gets the text; Cancel writes none.
void TestPrinting::withoutCupsPrintsToAFile()
{
    QTemporaryDir dir;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("CUPS_SERVER", dir.filePath("no-cupsd-here.sock"));
    env.insert("HOME", dir.path());
    env.insert("QT_QPA_PLATFORM", "offscreen");

    const ChildResult written = printChild(env, {"ok", "echo to a file", dir.filePath("file.pdf")});
    QCOMPARE(written.exitCode, 0);
    QVERIFY(pdfText(dir.filePath("file.pdf")).contains("echo to a file"));

    const ChildResult cancelled =
        printChild(env, {"cancel", "echo", dir.filePath("cancelled.pdf")});
    QCOMPARE(cancelled.exitCode, 3);
    QVERIFY(!QFileInfo::exists(dir.filePath("cancelled.pdf")));
}

void TestPrinting::throughItsOwnCups()
{
    if (::geteuid() != 0)
        QSKIP("cups-pdf runs as root under cupsd, so a private cupsd with it needs root");
    QTemporaryDir dir;
    // cupsd's filters run as the lp user, which must reach the spool.
    QVERIFY(QFile::setPermissions(
        cupsRoot_.path(), QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner
                              | QFileDevice::ReadOther | QFileDevice::ExeOther
                              | QFileDevice::ReadGroup | QFileDevice::ExeGroup));
    PrivateCups cups(cupsRoot_.filePath("cups"));
    QVERIFY2(cups.up(), qPrintable(cups.log()));
    const QString outDir = cupsPdfFolder();
    const bool outDirExisted = QFileInfo::exists(outDir);
    const QStringList before = QDir(outDir).entryList({"*.pdf"}, QDir::Files);
    QDir().mkpath(dir.filePath("home"));
    const QProcessEnvironment env = cups.clientEnvironment(dir.filePath("home"));

    // Cancel sends nothing; OK sends one job to the default queue.
    QCOMPARE(printChild(env, {"cancel", "never printed"}).exitCode, 3);
    const QString marker =
        QStringLiteral("echo kestrova %1").arg(QCoreApplication::applicationPid());
    const ChildResult sent = printChild(env, {"ok", "REM Through CUPS\r\n" + marker + "\r\n"});
    QCOMPARE(sent.exitCode, 0);

    QStringList made;
    QString found;
    QTRY_VERIFY2_WITH_TIMEOUT(
        [&] {
            made = QDir(outDir).entryList({"*.pdf"}, QDir::Files);
            for (const QString &b : before)
                made.removeAll(b);
            return !made.isEmpty();
        }(),
        qPrintable(cups.log()), 60000);
    QTRY_VERIFY_WITH_TIMEOUT((found = pdfText(outDir + "/" + made.first())).contains(marker),
                             20000);
    QVERIFY(found.contains("REM Through CUPS"));
    QVERIFY(!found.contains("never printed"));
    QCOMPARE(made.size(), 1);
    for (const QString &m : made)
        QFile::remove(outDir + "/" + m);
    if (!outDirExisted)
        QDir().rmdir(outDir);

    // A queue that has gone since the dialog: the user is told, not left waiting for paper.
    {
        QCOMPARE(qgetenv("CUPS_SERVER"), QFile::encodeName(cups.socket()));
        QPrinter printer(QPrinter::HighResolution);
        printer.setPrinterName(QStringLiteral("PDF"));
        QCOMPARE(printer.outputFormat(), QPrinter::NativeFormat);
        cups.stop();
        QCOMPARE(thrownNumber([&] { printText(printer, "echo\r\n"); }), int(ERR_PRINTER));
    }
}

QTEST_MAIN(TestPrinting)
#include "test_printing.moc"
