// SPDX-License-Identifier: GPL-3.0-or-later
// Centring a window: the desktop is asked for the frame once, before the window is shown, and read
// as it is shown; without an answer the client area is centred; a centred dialog is not left
// transient for its owner.
#include "platform/controls/window_placement.h"

#include <QDialog>
#include <QGuiApplication>
#include <QScreen>
#include <QWindow>
#include <QtTest>

namespace {

std::optional<QMargins> forecast;
int asked = 0;
bool askedWithNativeWindow = false;
bool askedBeforeShown = false;

void ask(QWidget *window)
{
    ++asked;
    askedWithNativeWindow = window->windowHandle() != nullptr && window->internalWinId() != 0;
    askedBeforeShown = !window->isVisible();
}

int reads = 0;
std::optional<QMargins> read(QWidget *)
{
    ++reads;
    return forecast;
}

} // namespace

class TestWindowPlacement : public QObject {
    Q_OBJECT
private slots:
    void init()
    {
        asked = 0;
        askedWithNativeWindow = askedBeforeShown = false;
        platform::setFrameForecast(ask, read);
    }
    void cleanup() { platform::setFrameForecast(nullptr, nullptr); }

    // The frame forecast's own centring needs a window manager: the X11 journeys check it.
    void askedForTheFrameOnceBeforeItIsShown()
    {
        forecast.reset();
        reads = 0;
        QWidget window;
        window.resize(375, 392);
        platform::centreOnScreen(&window);
        QCOMPARE(asked, 1);
        QVERIFY(askedWithNativeWindow);
        QVERIFY(askedBeforeShown);
        QCOMPARE(reads, 0);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        QCOMPARE(reads, 1);
        QCOMPARE(asked, 1);
        // No answer: the client area is centred.
        const QRect screen = window.screen()->geometry();
        QCOMPARE(window.geometry().topLeft(),
                 screen.topLeft()
                     + QPoint((screen.width() - 375) / 2, (screen.height() - 392) / 2));
    }

    void askedEarlyAndNotAgain()
    {
        QWidget window;
        platform::askForFrameEarly(&window);
        QCOMPARE(asked, 1);
        QVERIFY(askedBeforeShown);
        window.resize(375, 392);
        platform::centreOnScreen(&window);
        QCOMPARE(asked, 1);
    }

    void aShownWindowIsCentredAtOnce()
    {
        QWidget window;
        window.resize(200, 100);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        platform::centreOnScreen(&window);
        QCOMPARE(asked, 0);
        const QRect screen = window.screen()->geometry();
        QTRY_COMPARE(window.geometry().topLeft(),
                     screen.topLeft()
                         + QPoint((screen.width() - 200) / 2, (screen.height() - 100) / 2));
    }

    void aCentredDialogIsTransientForNoWindow()
    {
        QWidget owner;
        owner.show();
        QDialog dialog(&owner);
        dialog.resize(361, 371);
        platform::centreOnScreen(&dialog);
        dialog.show();
        QVERIFY(QTest::qWaitForWindowExposed(&dialog));
        QVERIFY(dialog.windowHandle());
        QCOMPARE(dialog.windowHandle()->transientParent(), nullptr);
        // Still the owner's child: it goes with it.
        QCOMPARE(dialog.parentWidget(), &owner);
    }
};

QTEST_MAIN(TestWindowPlacement)
#include "test_window_placement.moc"
