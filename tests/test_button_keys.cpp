// SPDX-License-Identifier: GPL-3.0-or-later
// Enter on push buttons in every kind of window: it presses the focused button, which is drawn as
// the default while it has the focus, and nothing else.

#include "platform/controls/button3d.h"
#include "platform/controls/button_keys.h"

#include <QtTest>
#include <QApplication>
#include <QDialog>
#include <QLineEdit>
#include <QMainWindow>
#include <QPushButton>
#include <QVBoxLayout>

// Sends Enter, Return and Space to buttons and a text box, counts the clicks that follow, and
// checks which button reports itself as the default as the focus moves. Both data functions repeat
// their cases for each window kind, so a rule has to hold in a main window, a dialog and a plain
// window alike. Each row builds a fresh Window and waits until it is active before moving the
// focus, because a widget really holds the focus only in the active window.
class TestButtonKeys : public QObject {
    Q_OBJECT

private slots:
    // QtTest finds the rows for a slot by its name plus _data, so the two names must change
    // together.
    void enterPressesTheFocusedButtonOnly_data();
    void enterPressesTheFocusedButtonOnly();
    void defaultFollowsTheFocus_data();
    void defaultFollowsTheFocus();
};

namespace {

// A window of the kind given holding a plain push button, a 3-D button and a text box.
struct Window {
    // Sole owner of the widget tree. The raw pointers below are children of it through the layout
    // and die with it.
    std::unique_ptr<QWidget> window;
    QPushButton *plain = nullptr;
    platform::Button3D *bevelled = nullptr;
    QLineEdit *field = nullptr;

    explicit Window(const QString &kind)
    {
        QWidget *client = nullptr;
        // The names must match those in kinds; any other name falls through to the plain window.
        if (kind == "main window") {
            auto *main = new QMainWindow;
            client = new QWidget(main);
            main->setCentralWidget(client);
            window.reset(main);
        } else if (kind == "dialog") {
            window.reset(new QDialog);
            client = window.get();
        } else {
            window.reset(new QWidget(nullptr, Qt::Window));
            client = window.get();
        }
        auto *layout = new QVBoxLayout(client);
        layout->addWidget(plain = new QPushButton(QStringLiteral("Plain")));
        layout->addWidget(bevelled = new platform::Button3D);
        bevelled->setText(QStringLiteral("Bevelled"));
        layout->addWidget(field = new QLineEdit);
        platform::enableButtonKeys(window.get());
        window->show();
    }
};

const QStringList kinds = {"main window", "dialog", "window"};

} // namespace

void TestButtonKeys::enterPressesTheFocusedButtonOnly_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("focus"); // "plain", "bevelled" or "field"
    QTest::addColumn<int>("key");
    QTest::addColumn<int>("modifiers");
    QTest::addColumn<bool>("repeat");
    QTest::addColumn<bool>("enabled");
    QTest::addColumn<QString>("pressed"); // the button clicked once, or empty
    for (const QString &kind : kinds) {
        // Held in a variable because addRow takes a plain char pointer, which must stay valid
        // during the call.
        const QByteArray k = kind.toLatin1();
        QTest::addRow("%s: Return on a button", k.data())
            << kind << "plain" << int(Qt::Key_Return) << 0 << false << true << "plain";
        QTest::addRow("%s: keypad Enter on a 3-D button", k.data())
            << kind << "bevelled" << int(Qt::Key_Enter) << int(Qt::KeypadModifier) << false << true
            << "bevelled";
        QTest::addRow("%s: Space as before", k.data())
            << kind << "bevelled" << int(Qt::Key_Space) << 0 << false << true << "bevelled";
        QTest::addRow("%s: Return in a text box", k.data())
            << kind << "field" << int(Qt::Key_Return) << 0 << false << true << "";
        // Only the auto-repeat press is sent, not the press that began the hold, hence no click is
        // expected at all.
        QTest::addRow("%s: a held Return presses once", k.data())
            << kind << "plain" << int(Qt::Key_Return) << 0 << true << true << "";
        QTest::addRow("%s: a disabled button", k.data())
            << kind << "plain" << int(Qt::Key_Return) << 0 << false << false << "";
    }
}

void TestButtonKeys::enterPressesTheFocusedButtonOnly()
{
    QFETCH(QString, kind);
    QFETCH(QString, focus);
    QFETCH(int, key);
    QFETCH(int, modifiers);
    QFETCH(bool, repeat);
    QFETCH(bool, enabled);
    QFETCH(QString, pressed);
    Window w(kind);
    QVERIFY(QTest::qWaitForWindowActive(w.window.get()));
    QSignalSpy plainClicks(w.plain, &QAbstractButton::clicked);
    QSignalSpy bevelledClicks(w.bevelled, &QAbstractButton::clicked);
    // The casts give the branches one common type; two different button pointers would not compile
    // here.
    QWidget *target = focus == "plain"      ? static_cast<QWidget *>(w.plain)
                      : focus == "bevelled" ? static_cast<QWidget *>(w.bevelled)
                                            : w.field;
    // A button pressed once before, then left: it answers Enter no more.
    w.bevelled->setFocus();
    // In the plain and field rows this takes the focus from the 3-D button, so a default state
    // left behind there would show up as a bevelled click.
    target->setFocus();
    w.plain->setEnabled(enabled);

    if (repeat) {
        // keyClick cannot mark a press as auto-repeat, so the event is built by hand, with true as
        // its last argument.
        QKeyEvent held(QEvent::KeyPress, key, Qt::KeyboardModifiers(modifiers), QString(), true);
        QApplication::sendEvent(target, &held);
    } else {
        // Both branches address target directly, so a disabled button is sent the key even if
        // disabling it moved the focus on.
        QTest::keyClick(target, Qt::Key(key), Qt::KeyboardModifiers(modifiers));
    }
    QCOMPARE(plainClicks.size(), pressed == "plain" ? 1 : 0);
    QCOMPARE(bevelledClicks.size(), pressed == "bevelled" ? 1 : 0);
    QVERIFY(w.window->isVisible()); // a dialog's own Enter handling pressed nothing either
}

void TestButtonKeys::defaultFollowsTheFocus_data()
{
    QTest::addColumn<QString>("kind");
    for (const QString &kind : kinds)
        QTest::newRow(kind.toLatin1()) << kind;
}

void TestButtonKeys::defaultFollowsTheFocus()
{
    QFETCH(QString, kind);
    Window w(kind);
    QVERIFY(QTest::qWaitForWindowActive(w.window.get()));
    auto defaults = [&] { return QList<bool>{w.plain->isDefault(), w.bevelled->isDefault()}; };
    w.field->setFocus();
    // Left to itself, a Qt dialog can keep an auto-default button as default while a text box has
    // the focus; here neither may be. The extra parentheses keep the commas from splitting the
    // macro's arguments.
    QCOMPARE(defaults(), (QList<bool>{false, false}));
    w.plain->setFocus();
    QCOMPARE(defaults(), (QList<bool>{true, false}));
    w.bevelled->setFocus(Qt::TabFocusReason);
    QCOMPARE(defaults(), (QList<bool>{false, true}));
    w.field->setFocus();
    QCOMPARE(defaults(), (QList<bool>{false, false}));
    // Drawn so: a 3-D button's frame is thicker while it is the default.
    w.bevelled->setFocus();
    // grab paints the button at the moment of the call, so this image keeps the focused look after
    // the focus has left.
    const QImage focused = w.bevelled->grab().toImage();
    w.field->setFocus();
    QVERIFY(w.bevelled->grab().toImage() != focused);
}

QTEST_MAIN(TestButtonKeys)
#include "test_button_keys.moc"
