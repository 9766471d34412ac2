// SPDX-License-Identifier: GPL-3.0-or-later
// The input context chosen before Qt connects to a Wayland compositor: Qt's client-side one where
// the compositor has no seat (Qt 6.4 would ask the missing seat for its text input), Qt's own choice
// everywhere else. The compositor is a small one of the test's own, with a seat or without.

#include "platform/linux/wayland_input.h"
#include "environment_variables.h"

#include <QLibraryInfo>
#include <QTemporaryDir>
#include <QVersionNumber>
#include <QtTest>

#include <wayland-server.h>

#include <atomic>
#include <fcntl.h>
#include <thread>
#include <unistd.h>

namespace {

// Announces a compositor and, if asked, a seat, on a socket of its own in XDG_RUNTIME_DIR.
class FakeCompositor {
public:
    // Globals and socket are set up on the calling thread before the loop starts, so name() is
    // final and a client can connect as soon as the constructor returns.
    explicit FakeCompositor(bool seat) : display_(wl_display_create())
    {
        // The last argument comes back to bindNothing as its data pointer, so one handler serves
        // both globals. The const_cast only satisfies the void pointer; nothing is written through
        // it.
        wl_global_create(display_, &wl_compositor_interface, 4,
                         const_cast<wl_interface *>(&wl_compositor_interface), bindNothing);
        if (seat)
            wl_global_create(display_, &wl_seat_interface, 7,
                             const_cast<wl_interface *>(&wl_seat_interface), bindNothing);
        // Takes a free wayland-N name under XDG_RUNTIME_DIR, so that variable must be set before
        // construction. On failure it returns null, kept as an empty name.
        const char *socket = wl_display_add_socket_auto(display_);
        name_ = socket ? QByteArray(socket) : QByteArray();
        // The thread captures this and uses display_ until it is joined, so the object must stay
        // where it was built; the tests construct it in place with emplace.
        loop_ = std::thread([this] {
            wl_event_loop *loop = wl_display_get_event_loop(display_);
            while (!stop_) {
                // Replies queued by the last dispatch are sent before the loop waits again;
                // without this a client would wait for its answer in vain.
                wl_display_flush_clients(display_);
                // The wait ends after 20 ms even when no client speaks, which bounds how long the
                // destructor waits for stop_ to be seen.
                wl_event_loop_dispatch(loop, 20);
            }
        });
    }
    ~FakeCompositor()
    {
        // The order matters: the thread must have left the loop before the display it dispatches
        // on is destroyed.
        stop_ = true;
        loop_.join();
        wl_display_destroy(display_);
    }
    QByteArray name() const { return name_; }

private:
    // The program only reads the list of globals; a client that binds one gets an object that
    // answers nothing.
    static void bindNothing(wl_client *client, void *interface, uint32_t version, uint32_t id)
    {
        wl_resource_create(client, static_cast<const wl_interface *>(interface), int(version), id);
    }

    wl_display *display_;
    QByteArray name_;
    std::atomic_bool stop_ = false;
    std::thread loop_;
};

enum class Compositor {
    None,
    WithSeat,
    WithoutSeat
};

// Turns the three possible answers into text, so that a failed comparison prints readably and "no
// answer" stays distinct from "no seat".
QString said(std::optional<bool> seat)
{
    return seat ? (*seat ? QStringLiteral("a seat") : QStringLiteral("no seat"))
                : QStringLiteral("no answer");
}

// Compares the Qt loaded at run time, not the one compiled against: 6.4.2 gives true, 6.5.3 gives
// false.
const bool qtAsksMissingSeat = QLibraryInfo::version() < QVersionNumber(6, 5, 3);
// A null array stands for a variable that is absent; the isNull() checks tell it from one that is
// set but empty.
const QByteArray unset;

} // namespace

// Lets the enum be a test data column; it must stand at global scope, ahead of the first
// addColumn<Compositor>.
Q_DECLARE_METATYPE(Compositor)

class TestWaylandInput : public QObject {
    Q_OBJECT

private slots:
    void init();
    void seatAsked_data();
    void seatAsked();
    void inputContext_data();
    void inputContext();
    void handedOverConnectionIsLeftToQt();

private:
    QTemporaryDir runtime_;
};

void TestWaylandInput::init()
{
    QVERIFY(runtime_.isValid());
}

void TestWaylandInput::seatAsked_data()
{
    QTest::addColumn<Compositor>("compositor");
    QTest::addColumn<QString>("answer");
    QTest::newRow("a seat") << Compositor::WithSeat << said(true);
    QTest::newRow("no seat") << Compositor::WithoutSeat << said(false);
    QTest::newRow("no compositor") << Compositor::None << said(std::nullopt);
}

void TestWaylandInput::seatAsked()
{
    QFETCH(Compositor, compositor);
    QFETCH(QString, answer);
    EnvironmentVariables variables;
    variables.set("XDG_RUNTIME_DIR", QFile::encodeName(runtime_.path()));
    variables.set("WAYLAND_SOCKET", unset);
    std::optional<FakeCompositor> running;
    if (compositor != Compositor::None)
        running.emplace(compositor == Compositor::WithSeat);
    // Nothing listens on wayland-none in the test's own directory, so connecting there fails.
    variables.set("WAYLAND_DISPLAY", running ? running->name() : QByteArray("wayland-none"));
    QVERIFY(!running || !running->name().isEmpty());
    QCOMPARE(said(platform::waylandCompositorHasSeat()), answer);
}

void TestWaylandInput::inputContext_data()
{
    QTest::addColumn<QByteArray>("qpa");
    QTest::addColumn<QString>("commandLine");
    QTest::addColumn<QByteArray>("users");
    QTest::addColumn<Compositor>("compositor");
    QTest::addColumn<QByteArray>("chosen");

    // The expectation follows the running Qt: "compose" before 6.5.3, and no variable at all from
    // then on.
    const QByteArray compose = qtAsksMissingSeat ? QByteArray("compose") : unset;
    const QByteArray wayland("wayland");
    QTest::newRow("Wayland, no seat")
        << wayland << QString() << unset << Compositor::WithoutSeat << compose;
    QTest::newRow("Wayland, a seat")
        << wayland << QString() << unset << Compositor::WithSeat << unset;
    // Without an answer the choice is left alone; only a definite "no seat" changes it.
    QTest::newRow("Wayland, no compositor")
        << wayland << QString() << unset << Compositor::None << unset;
    QTest::newRow("the user's input method") << wayland << QString() << QByteArray("ibus")
                                             << Compositor::WithoutSeat << QByteArray("ibus");
    // An empty value counts as no choice and gives way to compose, yet must come back as set and
    // empty afterwards.
    QTest::newRow("an empty QT_IM_MODULE")
        << wayland << QString() << QByteArray("") << Compositor::WithoutSeat << compose;
    // The command line outranks QT_QPA_PLATFORM here, and the "-platform xcb" row checks the
    // opposite direction.
    QTest::newRow("-platform wayland-egl") << QByteArray("xcb") << QStringLiteral("wayland-egl")
                                           << unset << Compositor::WithoutSeat << compose;
    QTest::newRow("with options, in a list") << QByteArray("wayland:nodecoration;xcb") << QString()
                                             << unset << Compositor::WithoutSeat << compose;
    QTest::newRow("X11") << QByteArray("xcb") << QString() << unset << Compositor::WithoutSeat
                         << unset;
    QTest::newRow("-platform xcb")
        << wayland << QStringLiteral("xcb") << unset << Compositor::WithoutSeat << unset;
}

void TestWaylandInput::inputContext()
{
    QFETCH(QByteArray, qpa);
    QFETCH(QString, commandLine);
    QFETCH(QByteArray, users);
    QFETCH(Compositor, compositor);
    QFETCH(QByteArray, chosen);

    EnvironmentVariables variables;
    variables.set("XDG_RUNTIME_DIR", QFile::encodeName(runtime_.path()));
    variables.set("WAYLAND_SOCKET", unset);
    variables.set("QT_QPA_PLATFORM", qpa);
    variables.set("QT_IM_MODULE", users);
    std::optional<FakeCompositor> running;
    if (compositor != Compositor::None)
        running.emplace(compositor == Compositor::WithSeat);
    variables.set("WAYLAND_DISPLAY", running ? running->name() : QByteArray("wayland-none"));

    platform::avoidSeatlessTextInput(commandLine);
    QCOMPARE(qgetenv("QT_IM_MODULE"), chosen);
    // QCOMPARE treats a null and an empty array as equal, so whether the variable exists needs a
    // check of its own.
    QCOMPARE(qEnvironmentVariableIsSet("QT_IM_MODULE"), !chosen.isNull());
    // A program started later chooses for itself; a user's own choice stays.
    platform::forgetTextInputChoice();
    QCOMPARE(qgetenv("QT_IM_MODULE"), users);
    QCOMPARE(qEnvironmentVariableIsSet("QT_IM_MODULE"), !users.isNull());
}

// The one connection WAYLAND_SOCKET hands over is Qt's: asking on it would take it away.
void TestWaylandInput::handedOverConnectionIsLeftToQt()
{
    int ends[2];
    QCOMPARE(::pipe(ends), 0);
    EnvironmentVariables variables;
    variables.set("XDG_RUNTIME_DIR", QFile::encodeName(runtime_.path()));
    variables.set("QT_QPA_PLATFORM", "wayland");
    variables.set("QT_IM_MODULE", unset);
    variables.set("WAYLAND_SOCKET", QByteArray::number(ends[0]));
    // A reachable compositor without a seat is running, so the missing answer below can only come
    // from WAYLAND_SOCKET being set.
    const FakeCompositor seatless(false);
    variables.set("WAYLAND_DISPLAY", seatless.name());
    QCOMPARE(said(platform::waylandCompositorHasSeat()), said(std::nullopt));
    platform::avoidSeatlessTextInput(QString());
    QCOMPARE(qgetenv("WAYLAND_SOCKET"), QByteArray::number(ends[0]));
    QVERIFY(!qEnvironmentVariableIsSet("QT_IM_MODULE"));
    // F_GETFD fails on a closed descriptor, so this shows the handed-over end is still open.
    QVERIFY(::fcntl(ends[0], F_GETFD) != -1);
    ::close(ends[0]);
    ::close(ends[1]);
}

// Guiless: no platform plugin is loaded, so the QT_QPA_PLATFORM values set above are only read as
// text.
QTEST_GUILESS_MAIN(TestWaylandInput)
#include "test_wayland_input.moc"
