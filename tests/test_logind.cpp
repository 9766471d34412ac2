// SPDX-License-Identifier: GPL-3.0-or-later
// The logind backend against python-dbusmock's logind template on a bus this test starts itself.
// The machine's real system bus must never be reached: DBUS_SYSTEM_BUS_ADDRESS is pointed into the
// test's own temporary directory before the first use of QDBusConnection::systemBus(), and every case
// first checks that the system bus connection really is that private bus. The bus and the mock are
// children of the test that die with it, even when ctest kills it.

#include "platform/linux/logind.h"
#include "platform/linux/session_end.h"

#include <QDBusArgument>
#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusMetaType>
#include <QDeadlineTimer>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QTest>

#include <cstdio>
#include <future>
#include <memory>
#include <utility>

#include <signal.h>
#include <sys/prctl.h>
#include <sys/un.h>
#include <unistd.h>

namespace {

const QString logindName = QStringLiteral("org.freedesktop.login1");
const QString managerPath = QStringLiteral("/org/freedesktop/login1");
const QString managerInterface = QStringLiteral("org.freedesktop.login1.Manager");
const QString mockInterface = QStringLiteral("org.freedesktop.DBus.Mock");
const QString probeConnectionName = QStringLiteral("test_logind_probe");
// Set to a directory, the test binary only starts a bus and a mock there, prints their pids and waits.
constexpr char holdVariable[] = "TEST_LOGIND_HOLD_IN";

// A call on a bus without logind must give up long before a user would think the program hung. The
// backend waits 5 s for an answer; the rest is slack for a loaded machine.
constexpr qint64 boundedCallMs = 10000;

// One entry of the mock's method lists, D-Bus type (ssss): name, in and out signatures, Python code.
struct MockMethod {
    QString name, inSignature, outSignature, code;
};

QDBusArgument &operator<<(QDBusArgument &argument, const MockMethod &method)
{
    argument.beginStructure();
    argument << method.name << method.inSignature << method.outSignature << method.code;
    argument.endStructure();
    return argument;
}

const QDBusArgument &operator>>(const QDBusArgument &argument, MockMethod &method)
{
    argument.beginStructure();
    argument >> method.name >> method.inSignature >> method.outSignature >> method.code;
    argument.endStructure();
    return argument;
}

enum class Failure {
    NoLogind,
    HungLogind,
    Refused
};

// The daemon's own id, the same over every connection to it (it is not the guid in its address).
QString busId(const QDBusConnection &connection)
{
    const QString bus = QStringLiteral("org.freedesktop.DBus");
    const QString path = QStringLiteral("/org/freedesktop/DBus");
    const QDBusMessage request =
        QDBusMessage::createMethodCall(bus, path, bus, QStringLiteral("GetId"));
    const QDBusMessage reply = connection.call(request, QDBus::Block, 5000);
    return reply.type() == QDBusMessage::ReplyMessage ? reply.arguments().value(0).toString()
                                                      : QString();
}

// True while pid is a live process whose command line names dir. A zombie has exited: nobody may reap
// the orphans of a killed test, so they can stay zombies.
bool runsFrom(qint64 pid, const QString &dir)
{
    QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
    if (!stat.open(QIODevice::ReadOnly))
        return false;
    // "pid (comm) state ...", and comm may itself hold spaces and parentheses.
    const QByteArray fields = stat.readAll();
    const qsizetype commEnd = fields.lastIndexOf(')');
    const char state = commEnd >= 0 && commEnd + 2 < fields.size() ? fields.at(commEnd + 2) : 0;
    if (state == 'Z' || state == 'X')
        return false;
    QFile cmdline(QStringLiteral("/proc/%1/cmdline").arg(pid));
    return cmdline.open(QIODevice::ReadOnly) && cmdline.readAll().contains(dir.toLocal8Bit());
}

// The kernel kills the child when this process dies, even by SIGKILL, so that no bus or mock outlives a
// test that ctest timed out. Needs a process started from the main thread: the signal follows the
// forking thread.
void dieWithThisProcess(QProcess &process)
{
    const pid_t parent = ::getpid();
    process.setChildProcessModifier([parent] {
        // Between fork and prctl the parent may already have died and left the child to init.
        if (::prctl(PR_SET_PDEATHSIG, SIGKILL) != 0 || ::getppid() != parent)
            ::_exit(127);
    });
}

} // namespace

Q_DECLARE_METATYPE(MockMethod)
Q_DECLARE_METATYPE(Failure)

class TestLogind : public QObject {
    Q_OBJECT

public:
    ~TestLogind() override { stopEverything(); }

    int holdBusAndMock(const QString &dir);

private slots:
    void initTestCase();
    void init();
    void cleanupTestCase();

    void rebootIsInteractive();
    void terminateSession_data();
    void terminateSession();
    void failuresGiveFalseQuickly_data();
    void failuresGiveFalseQuickly();
    void busAndMockDieWithTheTest();
    void shutdownWaitsWhileHeld();
    void prepareForShutdownKeepsAndLetsGo();

private:
    QString heldPath() const { return m_dirPath + QStringLiteral("/held"); }
    QString socketPath() const { return m_dirPath + QStringLiteral("/sysbus"); }
    QString logPath() const { return m_dirPath + QStringLiteral("/log"); }
    QDBusConnection probe() const { return QDBusConnection(probeConnectionName); }

    QString startBus();
    QString startMock();
    void stopMock();
    void stopEverything();
    bool waitForLogind(bool present, int timeoutMs);
    QString privateBusProblem();
    QString callMock(const QString &path, const QString &method, const QVariantList &arguments);
    QString teachMockSessionByPid();
    QStringList loggedCalls() const;
    QStringList inhibitors();
    QString emitPrepareForShutdown(bool starting);

    std::unique_ptr<QTemporaryDir> m_dir;
    QString m_dirPath;
    std::unique_ptr<QProcess> m_bus;
    QString m_busAddress;
    QString m_busId;
    std::unique_ptr<QProcess> m_mock;
    // False once a case has changed, stopped or frozen the mock; the next case then gets a fresh one.
    bool m_mockPristine = false;
    qint64 m_logStart = 0;
};

QString TestLogind::startBus()
{
    // Not forked away: the daemon stays our child, so that it dies with us.
    m_bus = std::make_unique<QProcess>();
    dieWithThisProcess(*m_bus);
    m_bus->start(QStringLiteral("dbus-daemon"),
                 {QStringLiteral("--config-file=/usr/share/dbus-1/session.conf"),
                  QStringLiteral("--address=unix:path=") + socketPath(), QStringLiteral("--nofork"),
                  QStringLiteral("--print-address=1")});
    if (!m_bus->waitForStarted(10000))
        return QStringLiteral("dbus-daemon did not start: ") + m_bus->errorString();
    const QDeadlineTimer deadline(10000);
    while (!m_bus->canReadLine() && m_bus->state() == QProcess::Running && !deadline.hasExpired())
        m_bus->waitForReadyRead(100);
    m_busAddress = QString::fromLocal8Bit(m_bus->readLine()).trimmed();
    if (!m_busAddress.startsWith(QStringLiteral("unix:path=") + socketPath() + QLatin1Char(',')))
        return QStringLiteral("dbus-daemon printed no usable address: ") + m_busAddress
               + QLatin1Char(' ') + m_bus->errorString() + QLatin1Char(' ')
               + QString::fromLocal8Bit(m_bus->readAllStandardError());

    if (!QDBusConnection::connectToBus(m_busAddress, probeConnectionName).isConnected())
        return QStringLiteral("cannot connect to the private bus ") + m_busAddress;
    m_busId = busId(probe());
    if (m_busId.isEmpty())
        return QStringLiteral("the private bus gives no id");
    return {};
}

QString TestLogind::startMock()
{
    m_mock = std::make_unique<QProcess>();
    dieWithThisProcess(*m_mock);
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("DBUS_SYSTEM_BUS_ADDRESS"), m_busAddress);
    m_mock->setProcessEnvironment(environment);
    m_mock->setProcessChannelMode(QProcess::MergedChannels);
    m_mock->start(QStringLiteral("/usr/bin/python3"),
                  {QStringLiteral("-m"), QStringLiteral("dbusmock"), QStringLiteral("--system"),
                   QStringLiteral("--template"), QStringLiteral("logind"), QStringLiteral("-l"),
                   logPath()});
    if (!m_mock->waitForStarted(10000))
        return QStringLiteral("the logind mock did not start: ") + m_mock->errorString();
    if (!waitForLogind(true, 20000)) {
        const QString output = QString::fromLocal8Bit(m_mock->readAll());
        return QStringLiteral("the logind mock did not take its name: ") + output;
    }
    m_mockPristine = true;
    return {};
}

void TestLogind::stopMock()
{
    if (m_mock && m_mock->state() != QProcess::NotRunning) {
        // SIGKILL to our own child, by its pid; it also ends a mock that a case froze with SIGSTOP.
        m_mock->kill();
        m_mock->waitForFinished(5000);
    }
    m_mock.reset();
    m_mockPristine = false;
    if (probe().isConnected())
        waitForLogind(false, 5000);
}

void TestLogind::stopEverything()
{
    stopMock();
    QDBusConnection::disconnectFromBus(probeConnectionName);
    if (m_bus && m_bus->state() != QProcess::NotRunning) {
        m_bus->terminate();
        if (!m_bus->waitForFinished(5000))
            m_bus->kill();
    }
    m_bus.reset();
}

bool TestLogind::waitForLogind(bool present, int timeoutMs)
{
    const QDeadlineTimer deadline(timeoutMs);
    while (!deadline.hasExpired()) {
        if (probe().interface()->isServiceRegistered(logindName).value() == present)
            return true;
        if (present && m_mock && m_mock->state() == QProcess::NotRunning)
            return false;
        QTest::qWait(50);
    }
    return false;
}

QString TestLogind::privateBusProblem()
{
    const QString address = qEnvironmentVariable("DBUS_SYSTEM_BUS_ADDRESS");
    const QString expectedPrefix = QStringLiteral("unix:path=") + socketPath() + QLatin1Char(',');
    if (m_dirPath.isEmpty() || !address.startsWith(expectedPrefix))
        return QStringLiteral("DBUS_SYSTEM_BUS_ADDRESS is \"%1\", not this test's private bus; "
                              "logind is not called")
            .arg(address);

    // The system bus connection is made once; make sure it went to our daemon and nowhere else.
    if (busId(QDBusConnection::systemBus()) != m_busId)
        return QStringLiteral("the system bus connection is not this test's private bus; "
                              "logind is not called");
    return {};
}

QString TestLogind::callMock(const QString &path, const QString &method,
                             const QVariantList &arguments)
{
    QDBusMessage message = QDBusMessage::createMethodCall(logindName, path, mockInterface, method);
    message.setArguments(arguments);
    const QDBusMessage reply = probe().call(message, QDBus::Block, 10000);
    m_mockPristine = false;
    return reply.type() == QDBusMessage::ErrorMessage
               ? method + QStringLiteral(": ") + reply.errorMessage()
               : QString();
}

// The template has no GetSessionByPID. Real logind takes the pid as a uint32 and escapes the id into the
// object path ("3" lives at .../session/_33), so the added method insists on both.
QString TestLogind::teachMockSessionByPid()
{
    const QString sessionPath = QStringLiteral("/org/freedesktop/login1/session/_33");
    const QString code =
        QStringLiteral("if not isinstance(m_args[0], dbus.UInt32) or m_args[0] != %1:\n"
                       "    raise dbus.exceptions.DBusException('PID %s does not belong to any "
                       "known session' % m_args[0],\n"
                       "                                        "
                       "name='org.freedesktop.login1.NoSessionForPID')\n"
                       "ret = dbus.ObjectPath('%2')\n")
            .arg(::getpid())
            .arg(sessionPath);
    if (QString error = callMock(managerPath, QStringLiteral("AddMethod"),
                                 {managerInterface, QStringLiteral("GetSessionByPID"),
                                  QStringLiteral("u"), QStringLiteral("o"), code});
        !error.isEmpty())
        return error;
    const QVariantMap properties{{QStringLiteral("Id"), QStringLiteral("3")}};
    return callMock(managerPath, QStringLiteral("AddObject"),
                    {sessionPath, QStringLiteral("org.freedesktop.login1.Session"), properties,
                     QVariant::fromValue(QList<MockMethod>{})});
}

// The calls the mock logged since the case began, without their time stamps ("Reboot True"). Property
// reads are left out: how the session's id is read does not matter, only which id is used.
QStringList TestLogind::loggedCalls() const
{
    QFile log(logPath());
    if (!log.open(QIODevice::ReadOnly) || !log.seek(m_logStart))
        return {QStringLiteral("<the mock's log cannot be read>")};
    QStringList calls;
    for (const QByteArray &line : log.readAll().split('\n')) {
        const QString call = QString::fromUtf8(line).section(QLatin1Char(' '), 1);
        const bool propertyRead =
            call.startsWith(QLatin1String("Get ")) || call.startsWith(QLatin1String("GetAll "));
        if (!call.isEmpty() && !propertyRead)
            calls << call;
    }
    return calls;
}

// The inhibitors logind holds, as "what|who|why|mode".
QStringList TestLogind::inhibitors()
{
    const QDBusMessage request = QDBusMessage::createMethodCall(
        logindName, managerPath, managerInterface, QStringLiteral("ListInhibitors"));
    const QDBusMessage reply = probe().call(request, QDBus::Block, 10000);
    if (reply.type() != QDBusMessage::ReplyMessage)
        return {QStringLiteral("<ListInhibitors failed: %1>").arg(reply.errorMessage())};
    QStringList found;
    const QDBusArgument list = qvariant_cast<QDBusArgument>(reply.arguments().constFirst());
    list.beginArray();
    while (!list.atEnd()) {
        QString what, who, why, mode;
        uint uid = 0, pid = 0;
        list.beginStructure();
        list >> what >> who >> why >> mode >> uid >> pid;
        list.endStructure();
        found << QStringList{what, who, why, mode}.join(QLatin1Char('|'));
    }
    list.endArray();
    return found;
}

QString TestLogind::emitPrepareForShutdown(bool starting)
{
    return callMock(managerPath, QStringLiteral("EmitSignal"),
                    {managerInterface, QStringLiteral("PrepareForShutdown"), QStringLiteral("b"),
                     QVariant(QVariantList{starting})});
}

void TestLogind::initTestCase()
{
    qDBusRegisterMetaType<MockMethod>();
    qDBusRegisterMetaType<QList<MockMethod>>();

    m_dir = std::make_unique<QTemporaryDir>();
    // A unix socket path has a small fixed limit; a long TMPDIR must not break the test. The longest
    // one is the bus that busAndMockDieWithTheTest starts in a subdirectory.
    const auto heldSocketTooLong = [this] {
        const QString path = m_dir->filePath(QStringLiteral("held/sysbus"));
        return path.toLocal8Bit().size() >= qsizetype(sizeof(sockaddr_un::sun_path));
    };
    if (m_dir->isValid() && heldSocketTooLong())
        m_dir = std::make_unique<QTemporaryDir>(QStringLiteral("/tmp/test_logind-XXXXXX"));
    QVERIFY2(m_dir->isValid(), qPrintable(m_dir->errorString()));
    m_dirPath = m_dir->path();

    if (const QString error = startBus(); !error.isEmpty())
        QFAIL(qPrintable(error));
    if (const QString error = startMock(); !error.isEmpty())
        QFAIL(qPrintable(error));

    // Before anything in this process asks for QDBusConnection::systemBus().
    qputenv("DBUS_SYSTEM_BUS_ADDRESS", m_busAddress.toLocal8Bit());
    if (const QString problem = privateBusProblem(); !problem.isEmpty())
        QFAIL(qPrintable(problem));
}

void TestLogind::init()
{
    if (const QString problem = privateBusProblem(); !problem.isEmpty())
        QFAIL(qPrintable(problem));
    if (!m_mockPristine) {
        stopMock();
        if (const QString error = startMock(); !error.isEmpty())
            QFAIL(qPrintable(error));
    }
    qunsetenv("XDG_SESSION_ID");
    m_logStart = QFileInfo(logPath()).size();
}

void TestLogind::cleanupTestCase()
{
    stopEverything();
}

void TestLogind::rebootIsInteractive()
{
    QVERIFY(platform::logind::reboot());
    QCOMPARE(loggedCalls(), QStringList{QStringLiteral("Reboot True")});
}

void TestLogind::terminateSession_data()
{
    QTest::addColumn<QByteArray>("xdgSessionId"); // null: unset
    QTest::addColumn<bool>("mockKnowsPids");
    QTest::addColumn<bool>("expected");
    QTest::addColumn<QStringList>("expectedCalls");

    const QString byPid = QStringLiteral("GetSessionByPID %1").arg(::getpid());
    QTest::newRow("id from XDG_SESSION_ID")
        << QByteArray("c7") << false << true
        << QStringList{QStringLiteral("TerminateSession \"c7\"")};
    QTest::newRow("id read from the session of this pid")
        << QByteArray() << true << true
        << QStringList{byPid, QStringLiteral("TerminateSession \"3\"")};
    QTest::newRow("empty XDG_SESSION_ID falls back to the pid")
        << QByteArray("") << true << true
        << QStringList{byPid, QStringLiteral("TerminateSession \"3\"")};
    QTest::newRow("no way to find the session") << QByteArray() << false << false << QStringList{};
}

void TestLogind::terminateSession()
{
    QFETCH(QByteArray, xdgSessionId);
    QFETCH(bool, mockKnowsPids);
    QFETCH(bool, expected);
    QFETCH(QStringList, expectedCalls);

    if (!xdgSessionId.isNull())
        qputenv("XDG_SESSION_ID", xdgSessionId);
    if (mockKnowsPids) {
        if (const QString error = teachMockSessionByPid(); !error.isEmpty())
            QFAIL(qPrintable(error));
        m_logStart = QFileInfo(logPath()).size();
    }

    QCOMPARE(platform::logind::terminateSession(), expected);
    QCOMPARE(loggedCalls(), expectedCalls);
}

void TestLogind::failuresGiveFalseQuickly_data()
{
    QTest::addColumn<Failure>("failure");

    QTest::newRow("no logind on the bus") << Failure::NoLogind;
    QTest::newRow("logind never answers") << Failure::HungLogind;
    QTest::newRow("logind refuses") << Failure::Refused;
}

void TestLogind::failuresGiveFalseQuickly()
{
    QFETCH(Failure, failure);

    qputenv("XDG_SESSION_ID", "c7");
    switch (failure) {
    case Failure::NoLogind:
        stopMock();
        QVERIFY(!probe().interface()->isServiceRegistered(logindName).value());
        break;
    case Failure::HungLogind:
        // The name stays owned, but nobody reads the calls. A pid of 0 would stop our own process group.
        QVERIFY(m_mock->processId() > 1);
        QCOMPARE(::kill(pid_t(m_mock->processId()), SIGSTOP), 0);
        m_mockPristine = false;
        break;
    case Failure::Refused: {
        const QString refuse =
            QStringLiteral("raise dbus.exceptions.DBusException('Access denied', "
                           "name='org.freedesktop.DBus.Error.AccessDenied')");
        using MethodSignature = std::pair<QString, QString>;
        const MethodSignature methods[] = {
            {QStringLiteral("Reboot"), QStringLiteral("b")},
            {QStringLiteral("TerminateSession"), QStringLiteral("s")}};
        for (const auto &[method, signature] : methods) {
            if (const QString error =
                    callMock(managerPath, QStringLiteral("AddMethod"),
                             {managerInterface, method, signature, QString(), refuse});
                !error.isEmpty())
                QFAIL(qPrintable(error));
        }
        m_logStart = QFileInfo(logPath()).size();
        break;
    }
    }

    struct Outcome {
        bool result;
        qint64 ms;
    };
    const auto timed = [](bool (*action)()) {
        QElapsedTimer timer;
        timer.start();
        const bool result = action();
        return Outcome{result, timer.elapsed()};
    };
    // Both at once, so that a logind that never answers costs one wait for its answer, not two.
    std::future<Outcome> terminating =
        std::async(std::launch::async, timed, &platform::logind::terminateSession);
    const Outcome rebooted = timed(&platform::logind::reboot);
    const Outcome terminated = terminating.get();

    QVERIFY(!rebooted.result);
    QVERIFY2(rebooted.ms < boundedCallMs,
             qPrintable(QStringLiteral("reboot took %1 ms").arg(rebooted.ms)));
    QVERIFY(!terminated.result);
    QVERIFY2(terminated.ms < boundedCallMs,
             qPrintable(QStringLiteral("terminateSession took %1 ms").arg(terminated.ms)));

    // The false came from waiting in vain, not from finding no logind.
    if (failure == Failure::HungLogind)
        QVERIFY(probe().interface()->isServiceRegistered(logindName).value());

    if (failure == Failure::Refused) {
        // The false came from logind's answer, not from failing to reach it.
        const QStringList calls = loggedCalls();
        const QString logged = calls.join(QLatin1Char('|'));
        QVERIFY2(calls.contains(QStringLiteral("Reboot True")), qPrintable(logged));
        QVERIFY2(calls.contains(QStringLiteral("TerminateSession \"c7\"")), qPrintable(logged));
    }
}

// The child of busAndMockDieWithTheTest: what the test process itself does before its cases run.
int TestLogind::holdBusAndMock(const QString &dir)
{
    m_dirPath = dir;
    QString error = startBus();
    if (error.isEmpty())
        error = startMock();
    // Frozen, as the case of a logind that never answers leaves it: then losing its bus cannot end it.
    if (error.isEmpty() && ::kill(pid_t(m_mock->processId()), SIGSTOP) != 0)
        error = QStringLiteral("cannot stop the mock");
    if (!error.isEmpty()) {
        std::fprintf(stderr, "%s\n", qPrintable(error));
        return 1;
    }
    std::printf("%lld %lld\n", qint64(m_bus->processId()), qint64(m_mock->processId()));
    std::fflush(stdout);
    // Until the test kills this process; nothing here may end the bus or the mock first.
    for (;;)
        ::pause();
}

void TestLogind::busAndMockDieWithTheTest()
{
    // A fresh directory each time, should the case be repeated.
    QDir(heldPath()).removeRecursively();
    QVERIFY(QDir().mkpath(heldPath()));
    QProcess holder;
    // Should this case fail before it kills the holder, the holder still ends with this process.
    dieWithThisProcess(holder);
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QString::fromLatin1(holdVariable), heldPath());
    holder.setProcessEnvironment(environment);
    holder.start(QCoreApplication::applicationFilePath(), {});
    QVERIFY2(holder.waitForStarted(10000), qPrintable(holder.errorString()));

    const QDeadlineTimer deadline(30000);
    while (!holder.canReadLine() && holder.state() == QProcess::Running && !deadline.hasExpired())
        holder.waitForReadyRead(100);
    const QList<QByteArray> pids = holder.readLine().trimmed().split(' ');
    QVERIFY2(pids.size() == 2, holder.readAllStandardError().constData());
    const qint64 busPid = pids[0].toLongLong();
    const qint64 mockPid = pids[1].toLongLong();

    // Whatever the outcome, nothing of this case may outlive it; only pids still running from the
    // case's own directory are ended.
    const auto endSurvivors = qScopeGuard([&] {
        for (const qint64 pid : {busPid, mockPid})
            if (pid > 1 && runsFrom(pid, heldPath()))
                ::kill(pid_t(pid), SIGKILL);
    });
    QVERIFY2(runsFrom(busPid, heldPath()),
             qPrintable(QStringLiteral("no bus at pid %1").arg(busPid)));
    QVERIFY2(runsFrom(mockPid, heldPath()),
             qPrintable(QStringLiteral("no mock at pid %1").arg(mockPid)));

    // What a ctest timeout does to a test.
    QCOMPARE(::kill(pid_t(holder.processId()), SIGKILL), 0);
    QVERIFY(holder.waitForFinished(5000));

    const auto survivors = [&] {
        QStringList alive;
        if (runsFrom(busPid, heldPath()))
            alive << QStringLiteral("the bus (pid %1)").arg(busPid);
        if (runsFrom(mockPid, heldPath()))
            alive << QStringLiteral("the mock (pid %1)").arg(mockPid);
        return alive.join(QStringLiteral(" and "));
    };
    QTRY_VERIFY2_WITH_TIMEOUT(survivors().isEmpty(),
                              qPrintable(survivors() + QStringLiteral(" outlived the killed test")),
                              5000);
}

void TestLogind::shutdownWaitsWhileHeld()
{
    const QString held = QStringLiteral("shutdown|Kestrova|Unsaved text in the batch editor|delay");
    platform::ShutdownInhibitor inhibitor([] {});
    QCOMPARE(inhibitors(), QStringList());
    inhibitor.hold(true);
    inhibitor.hold(true);
    QTRY_VERIFY(inhibitor.holding());
    QCOMPARE(inhibitors(), QStringList{held});

    // Closing the descriptor is the release logind sees.
    inhibitor.hold(false);
    QVERIFY(!inhibitor.holding());
    QTRY_COMPARE(inhibitors(), QStringList());
    inhibitor.hold(true);
    QTRY_COMPARE(inhibitors(), QStringList{held});
    m_mockPristine = false;
}

void TestLogind::prepareForShutdownKeepsAndLetsGo()
{
    int kept = 0;
    int inhibitorsWhileKeeping = -1;
    platform::ShutdownInhibitor inhibitor([&] {
        ++kept;
        inhibitorsWhileKeeping = int(inhibitors().size());
    });
    inhibitor.hold(true);
    QTRY_VERIFY(inhibitor.holding());

    if (const QString error = emitPrepareForShutdown(true); !error.isEmpty())
        QFAIL(qPrintable(error));
    QTRY_COMPARE(kept, 1);
    // Kept while the shutdown still waited for it, then let go.
    QCOMPARE(inhibitorsWhileKeeping, 1);
    QVERIFY(!inhibitor.holding());
    QTRY_COMPARE(inhibitors(), QStringList());

    // The shutdown called off, the text still unsaved: held again.
    if (const QString error = emitPrepareForShutdown(false); !error.isEmpty())
        QFAIL(qPrintable(error));
    QTRY_VERIFY(inhibitor.holding());
    QCOMPARE(inhibitors().size(), 1);
    QCOMPARE(kept, 1);

    // Saved meanwhile, then a shutdown: nothing held, but the unsaved state is the editor's to judge.
    inhibitor.hold(false);
    QTRY_COMPARE(inhibitors(), QStringList());
    if (const QString error = emitPrepareForShutdown(false); !error.isEmpty())
        QFAIL(qPrintable(error));
    QTest::qWait(300);
    QVERIFY(!inhibitor.holding());
    QCOMPARE(inhibitors(), QStringList());
}

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    TestLogind test;
    if (const QString held = qEnvironmentVariable(holdVariable); !held.isEmpty())
        return test.holdBusAndMock(held);
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&test, argc, argv);
}
#include "test_logind.moc"
