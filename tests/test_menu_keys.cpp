// SPDX-License-Identifier: GPL-3.0-or-later
// The menu bar from the keyboard: F10 or Alt alone selects the first menu, Down or Enter opens it.

#include "platform/controls/menu_keys.h"

#include <QtTest>
#include <QApplication>
#include <QMainWindow>
#include <QMenuBar>
#include <QPushButton>
#include <QStyleFactory>

// Sends key clicks to a small main window and checks which menu is selected, whether its popup is
// open and where focus ends up. Each test builds its own Window and calls press(), which aims at
// the focused widget, so a second key reaches the menu bar once the first has moved focus there.
// The _data functions pass the keys as ints, and one test body serves F10 and Alt alike.
class TestMenuKeys : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() { qApp->setStyle(QStyleFactory::create(QStringLiteral("Windows"))); }
    void selectsThenOpens_data();
    void selectsThenOpens();
    void secondPressLeaves_data();
    void secondPressLeaves();
};

namespace {

struct Window {
    // Comes first because the two initialisers below use it; it ends up owning both the button and
    // the menu, so neither is deleted here.
    QMainWindow window;
    QPushButton *button = new QPushButton(QStringLiteral("Run"), &window);
    QMenu *options = window.menuBar()->addMenu(QStringLiteral("Options"));

    Window()
    {
        window.setCentralWidget(button);
        options->addAction(QStringLiteral("Run Selected File"));
        window.menuBar()->addMenu(QStringLiteral("Second"))->addAction(QStringLiteral("x"));
        platform::enableMenuKeys(&window);
        window.show();
        // Focus goes to the button only once the window is active; the tests later expect focus to
        // return to it.
        if (QTest::qWaitForWindowActive(&window))
            button->setFocus();
    }
    void press(int key)
    {
        // Needs a focused widget, looked up afresh at each press.
        QTest::keyClick(QApplication::focusWidget(), Qt::Key(key),
                        key == Qt::Key_Alt ? Qt::AltModifier : Qt::NoModifier);
    }
};

} // namespace

void TestMenuKeys::selectsThenOpens_data()
{
    QTest::addColumn<int>("select");
    QTest::addColumn<int>("open");
    QTest::newRow("F10, Down") << int(Qt::Key_F10) << int(Qt::Key_Down);
    QTest::newRow("F10, Enter") << int(Qt::Key_F10) << int(Qt::Key_Return);
    QTest::newRow("Alt, Down") << int(Qt::Key_Alt) << int(Qt::Key_Down);
}

void TestMenuKeys::selectsThenOpens()
{
    QFETCH(int, select);
    QFETCH(int, open);
    Window w;
    QCOMPARE(QApplication::focusWidget(), w.button);

    w.press(select);
    QTRY_COMPARE(w.window.menuBar()->activeAction(), w.options->menuAction());
    // Selecting must not drop the menu down yet.
    QVERIFY(!w.options->isVisible());
    QVERIFY(w.window.menuBar()->hasFocus());

    w.press(open);
    QTRY_VERIFY(w.options->isVisible());
    // Leaving takes two Escapes: one closes the popup, the next, sent to the bar, ends the
    // selection.
    QTest::keyClick(w.options, Qt::Key_Escape);
    QTRY_VERIFY(!w.options->isVisible());
    QTest::keyClick(w.window.menuBar(), Qt::Key_Escape);
    QTRY_VERIFY(!w.window.menuBar()->activeAction());
    QTRY_COMPARE(QApplication::focusWidget(), w.button); // back where it was
}

void TestMenuKeys::secondPressLeaves_data()
{
    QTest::addColumn<int>("key");
    QTest::newRow("F10") << int(Qt::Key_F10);
    QTest::newRow("Alt") << int(Qt::Key_Alt);
}

void TestMenuKeys::secondPressLeaves()
{
    QFETCH(int, key);
    Window w;
    w.press(key);
    QTRY_COMPARE(w.window.menuBar()->activeAction(), w.options->menuAction());
    w.press(key);
    QTRY_VERIFY(!w.window.menuBar()->activeAction());
    QVERIFY(!w.options->isVisible());
    QTRY_COMPARE(QApplication::focusWidget(), w.button);
}

QTEST_MAIN(TestMenuKeys)
#include "test_menu_keys.moc"
