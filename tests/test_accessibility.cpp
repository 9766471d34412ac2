// SPDX-License-Identifier: GPL-3.0-or-later
// What a screen reader learns about the 3-D controls: a panel reads as its caption, a static text
// or a grouping; a button is Qt's own push button, named by its caption or by the window.

#include "platform/controls/accessibility.h"
#include "platform/controls/button3d.h"
#include "platform/controls/panel3d.h"
#include "platform/controls/text_box.h"
#include "platform/files/codepage.h"
#include "platform/look/look.h"
#include "pixels.h"

#include <QAccessible>
#include <QApplication>
#include <QDialog>
#include <QMainWindow>
#include <QMenu>
#include <QLabel>
#include <QSignalSpy>
#include <QTest>

using namespace platform;
using pixels::redSquare;

// Checks accessibility through the interfaces Qt hands to a screen reader: each test builds a
// widget, asks QAccessible for its interface and compares role, name, children, actions or text.
// The setup slot installs the look and the accessibility support once, and the tests after it rely
// on that. The panel, text box and window tests exercise the project's own answers, while the
// label, dialog and menu cases pin down what has to stay as Qt gives it. Tests with a _data twin
// run once per row, and widgets are built afresh in each run, so no test depends on another's
// order.
class TestAccessibility : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();

    void panelReadsAsCaption_data();
    void panelReadsAsCaption();
    void panelNameFollowsSetCaption();
    void panelWithChildren();
    void panelExplicitAccessibleName();
    void labelUntouched();
    void buttonAccessibleName();
    void pictureButtonKeepsWindowName();
    void buttonAccessiblePress();
    void textBoxReadsItsCharacters();
    void windowsReadAsFramesNamedByTitle_data();
    void windowsReadAsFramesNamedByTitle();
};

// Qt Test runs this slot once before the others, so the accessibility support is in place before a
// test asks for its first interface. Qt caches an interface per object, so one made earlier would
// not be replaced.
void TestAccessibility::initTestCase()
{
    applyClassicLook(*qApp);
    installAccessibility();
    installAccessibility(); // a second call is harmless
}

// Each row pairs a caption with the name expected for it. The two differ only where the caption
// holds nothing but white space.
void TestAccessibility::panelReadsAsCaption_data()
{
    QTest::addColumn<QString>("caption");
    QTest::addColumn<QString>("name");

    QTest::newRow("plain") << QStringLiteral("Total cost") << QStringLiteral("Total cost");
    QTest::newRow("padded, kept as is")
        << QStringLiteral(" 42 files ") << QStringLiteral(" 42 files ");
    // A panel's ampersand is plain text, unlike a button's, where it marks the shortcut letter and
    // drops out of the name.
    QTest::newRow("ampersand kept")
        << QStringLiteral("Tom & Jerry") << QStringLiteral("Tom & Jerry");
    QTest::newRow("two lines") << QStringLiteral("one\ntwo") << QStringLiteral("one\ntwo");
    QTest::newRow("empty") << QString() << QString();
    // A caption of blanks alone gives an empty name, yet " 42 files " above keeps its outer
    // spaces: the test is for blankness, not a trim.
    QTest::newRow("one space") << QStringLiteral(" ") << QString();
    QTest::newRow("blanks") << QStringLiteral("  \t ") << QString();
}

// The panel has no child widgets here, so its role is static text in every row, even with an empty
// name.
void TestAccessibility::panelReadsAsCaption()
{
    QFETCH(QString, caption);
    QFETCH(QString, name);

    Panel3D panel;
    panel.setCaption(caption);
    // Qt's accessibility cache owns the interface and drops it with the widget, so the tests never
    // delete one.
    QAccessibleInterface *iface = QAccessible::queryAccessibleInterface(&panel);
    QVERIFY(iface);
    QVERIFY(iface->isValid());
    QCOMPARE(iface->object(), &panel);
    QCOMPARE(iface->text(QAccessible::Name), name);
    QCOMPARE(iface->role(), QAccessible::StaticText);
    QCOMPARE(iface->childCount(), 0);
}

void TestAccessibility::panelNameFollowsSetCaption()
{
    Panel3D panel;
    panel.setCaption(QStringLiteral("Before"));
    QAccessibleInterface *iface = QAccessible::queryAccessibleInterface(&panel);
    QCOMPARE(iface->text(QAccessible::Name), QStringLiteral("Before"));
    // No new interface is made after this change, so the name has to be read from the panel at
    // each call and not stored when the interface is created.
    panel.setCaption(QStringLiteral("After"));
    // The same (cached) interface reads the new caption.
    QCOMPARE(QAccessible::queryAccessibleInterface(&panel), iface);
    QCOMPARE(iface->text(QAccessible::Name), QStringLiteral("After"));
}

// The interface is fetched before the panel has a child and kept, which shows that the role is
// worked out at each call: static text first, grouping once the button is there.
void TestAccessibility::panelWithChildren()
{
    Panel3D panel;
    panel.setCaption(QStringLiteral("Options"));
    panel.resize(200, 100);
    QAccessibleInterface *iface = QAccessible::queryAccessibleInterface(&panel);
    QCOMPARE(iface->role(), QAccessible::StaticText);

    // The panel is the parent and deletes the button, so the bare new needs no matching delete.
    auto *button = new Button3D(&panel);
    button->setText(QStringLiteral("&Apply"));
    button->setGeometry(10, 10, 80, 30);
    panel.show();
    QVERIFY(QTest::qWaitForWindowExposed(&panel));

    QCOMPARE(iface->role(), QAccessible::Grouping);
    QCOMPARE(iface->text(QAccessible::Name), QStringLiteral("Options"));
    QCOMPARE(iface->childCount(), 1);
    QAccessibleInterface *child = iface->child(0);
    QVERIFY(child);
    QCOMPARE(child->object(), button);
    QCOMPARE(child->role(), QAccessible::Button);
    QCOMPARE(child->text(QAccessible::Name), QStringLiteral("Apply"));
    QCOMPARE(child->parent(), iface);
    QCOMPARE(iface->indexOfChild(child), 0);

    // A panel inside a panel: reachable, and read through its own caption.
    auto *inner = new Panel3D(&panel);
    inner->setCaption(QStringLiteral("Status"));
    inner->setGeometry(100, 10, 80, 30);
    // A child added to a parent already on screen stays hidden until it is shown itself.
    inner->show();
    QCOMPARE(iface->childCount(), 2);
    // Children are numbered in the order they were added: the button is 0 and this panel is 1.
    QAccessibleInterface *innerIface = iface->child(1);
    QCOMPARE(innerIface->object(), inner);
    QCOMPARE(innerIface->text(QAccessible::Name), QStringLiteral("Status"));
    QCOMPARE(innerIface->role(), QAccessible::StaticText);
}

// A name set explicitly wins over the caption: "Clock" is read, not "12:30".
void TestAccessibility::panelExplicitAccessibleName()
{
    Panel3D panel;
    panel.setCaption(QStringLiteral("12:30"));
    panel.setAccessibleName(QStringLiteral("Clock"));
    QCOMPARE(QAccessible::queryAccessibleInterface(&panel)->text(QAccessible::Name),
             QStringLiteral("Clock"));
}

// The installed support must leave widgets of other classes alone, and a plain QLabel stands for
// them.
void TestAccessibility::labelUntouched()
{
    QLabel label(QStringLiteral("Plain label"));
    QAccessibleInterface *iface = QAccessible::queryAccessibleInterface(&label);
    QCOMPARE(iface->text(QAccessible::Name), QStringLiteral("Plain label"));
    QCOMPARE(iface->role(), QAccessible::StaticText);
}

void TestAccessibility::buttonAccessibleName()
{
    Button3D button;
    button.setText(QStringLiteral("&Save"));
    QAccessibleInterface *iface = QAccessible::queryAccessibleInterface(&button);
    QVERIFY(iface);
    QCOMPARE(iface->role(), QAccessible::Button);
    QCOMPARE(iface->text(QAccessible::Name), QStringLiteral("Save"));
    // The shortcut mark may stand anywhere: "Save &As" reads as "Save As", through the interface
    // fetched before the change.
    button.setText(QStringLiteral("Save &As"));
    QCOMPARE(iface->text(QAccessible::Name), QStringLiteral("Save As"));
}

void TestAccessibility::pictureButtonKeepsWindowName()
{
    Button3D button;
    button.setAccessibleName(QStringLiteral("Open folder"));
    button.setPicture(redSquare(16));
    QAccessibleInterface *iface = QAccessible::queryAccessibleInterface(&button);
    QCOMPARE(iface->text(QAccessible::Name), QStringLiteral("Open folder"));
    // A second picture, a new bevel and a caption are all applied after the name, so a setter that
    // overwrote the accessible name would show in the checks below.
    button.setPicture(redSquare(20));
    button.setBevelWidth(3);
    button.setText(QStringLiteral("Caption"));
    QCOMPARE(button.accessibleName(), QStringLiteral("Open folder"));
    QCOMPARE(iface->text(QAccessible::Name), QStringLiteral("Open folder"));
}

void TestAccessibility::buttonAccessiblePress()
{
    Button3D button;
    button.setText(QStringLiteral("Go"));
    QSignalSpy clicked(&button, &QAbstractButton::clicked);
    QAccessibleActionInterface *actions =
        QAccessible::queryAccessibleInterface(&button)->actionInterface();
    QVERIFY(actions);
    QVERIFY(actions->actionNames().contains(QAccessibleActionInterface::pressAction()));
    actions->doAction(QAccessibleActionInterface::pressAction());
    // The press may deliver its click only after doAction returns, so the count is polled while
    // events run.
    QTRY_COMPARE(clicked.count(), 1);
}

// A screen reader reads the multi-line box's characters as the box shows them: the code page's, a
// byte 0x80 as the euro sign, CR LF and all.
void TestAccessibility::textBoxReadsItsCharacters()
{
    TextBox box;
    box.setAccessibleName(QStringLiteral("Batch file text"));
    const QByteArray bytes("echo \x80\x81\xe9\r\nnext\r\n");
    box.setText8bit(bytes);
    QAccessibleInterface *reader = QAccessible::queryAccessibleInterface(&box);
    QVERIFY(reader);
    QCOMPARE(reader->role(), QAccessible::EditableText);
    QCOMPARE(reader->text(QAccessible::Name), QStringLiteral("Batch file text"));
    QAccessibleTextInterface *text = reader->textInterface();
    QVERIFY(text);
    // The expected text comes from the project's own decoder, so these two checks show agreement
    // with it; the literal in the last check does not depend on it.
    const QString expected = platform::decode8bit(bytes);
    QCOMPARE(text->characterCount(), int(expected.size()));
    QCOMPARE(text->text(0, text->characterCount()), expected);
    // Offsets count characters, not bytes of some inner encoding, and the end is exclusive: "echo
    // " fills 0 to 4, so 5 to 8 covers the three characters from bytes 80, 81 and e9.
    QCOMPARE(text->text(5, 8), QStringLiteral("\u20ac\u0081\u00e9"));
}

void TestAccessibility::windowsReadAsFramesNamedByTitle_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<bool>("minimised");
    QTest::addColumn<int>("role");
    // Two states by two kinds give four rows, all expecting the Window role, so minimising must
    // not change it.
    for (bool minimised : {false, true}) {
        const char *state = minimised ? "minimised" : "normal";
        QTest::addRow("main window, %s", state)
            << "main window" << minimised << int(QAccessible::Window);
        QTest::addRow("plain window, %s", state)
            << "window" << minimised << int(QAccessible::Window);
    }
    // Qt's own roles stay.
    QTest::addRow("dialog") << "dialog" << false << int(QAccessible::Dialog);
    QTest::addRow("popup menu") << "menu" << false << int(QAccessible::PopupMenu);
}

void TestAccessibility::windowsReadAsFramesNamedByTitle()
{
    QFETCH(QString, kind);
    QFETCH(bool, minimised);
    QFETCH(int, role);
    std::unique_ptr<QWidget> window;
    if (kind == "main window")
        window = std::make_unique<QMainWindow>();
    else if (kind == "window")
        window = std::make_unique<QWidget>(nullptr, Qt::Window);
    else if (kind == "dialog")
        window = std::make_unique<QDialog>();
    else
        window = std::make_unique<QMenu>();
    // The caption a minimised main window shows, which is what the desktop lists it by.
    window->setWindowTitle(QStringLiteral("Resources: 94%"));
    window->resize(200, 100);
    if (minimised)
        window->showMinimized();
    else
        window->show();
    // Confirms that the platform really took the requested state, without which the minimised rows
    // would prove nothing.
    QCOMPARE(window->isMinimized(), minimised);
    QAccessibleInterface *iface = QAccessible::queryAccessibleInterface(window.get());
    QCOMPARE(int(iface->role()), role);
    // For the menu only the role is checked, not the name.
    if (kind != "menu")
        QCOMPARE(iface->text(QAccessible::Name), QStringLiteral("Resources: 94%"));
}

// This main creates a QApplication, which the widgets and the qApp used in the setup slot need.
QTEST_MAIN(TestAccessibility)
#include "test_accessibility.moc"
