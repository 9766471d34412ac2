// SPDX-License-Identifier: GPL-3.0-or-later
// The About window: its layout, the text composed once per window, and how it is shown and closed,
// modeless and modal, also when one is already open.

#include "about/formload.h"
#include "fake_platform.h"
#include "platform/look/look.h"
#include "resources/images.h"

#include <QtTest>
#include <QApplication>
#include <QPointer>
#include <QScreen>

#include <functional>

namespace {

// The leading space and the CR LF line ends are part of the expected caption, since the tests
// compare it with the panel's as a whole string.
const QString composedText = QStringLiteral(
    " Kestrova 1.0\r\nThe Kestrova project\r\nBatch file manager\r\nfor the Linux desktop");

// Runs check once the next modal loop has started, then leaves that loop through close.
void whileModal(std::function<void()> check, std::function<void()> close)
{
    // A zero timer fires only once an event loop runs, so this has to be called before the
    // ShowForm that blocks. The functions are copied because this returns before they run. What
    // they capture by reference has to live until the modal loop ends, which the callers' locals
    // do while ShowForm holds them up.
    QTimer::singleShot(0, [check, close] {
        check();
        close();
    });
}

// A closed window stays among the top-level widgets until its deferred deletion, so a plain count
// includes it; visibleOnly leaves it out.
int aboutWindows(bool visibleOnly = false)
{
    const QWidgetList windows = QApplication::topLevelWidgets();
    return int(std::count_if(windows.begin(), windows.end(), [visibleOnly](QWidget *w) {
        return qobject_cast<formLoad *>(w) && (!visibleOnly || w->isVisible());
    }));
}

void settle()
{
    // Called outside an event loop, processEvents leaves deferred deletions pending, so they are
    // sent by type first.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QCoreApplication::processEvents();
}

} // namespace

class TestFormLoad : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanup();
    void controlsMatchTheLayoutTable_data();
    void controlsMatchTheLayoutTable();
    void window();
    void pictureLiesUnderThePanel();
    void textIsComposedOncePerWindow();
    void closes_data();
    void closes();
    void modalReturnsOnceClosed();
    void modalWhileModelessIsOpenShowsThatWindowModal();
    void modelessUnderAModalWindowIsShownModal();

private:
    // QtTest runs every test function on this one object, so they all share this fake and whatever
    // state it holds.
    FakePlatform fake_;
};

void TestFormLoad::initTestCase()
{
    // QTEST_MAIN creates the application itself, so this is the first place where the look can be
    // applied.
    platform::applyClassicLook(*qApp);
    // At 96 dpi a pixel is 1440 / 96 = 15 twips, which is the divisor the size and layout checks
    // below rely on.
    QCOMPARE(qRound(QGuiApplication::primaryScreen()->logicalDotsPerInch()), 96);
}

void TestFormLoad::cleanup()
{
    // Deleting null does nothing, so this also suits a test whose window has already gone.
    // Settling then removes windows still awaiting deletion, which the next test would otherwise
    // count.
    delete forms::formLoad;
    settle();
}

void TestFormLoad::controlsMatchTheLayoutTable_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QRect>("twips");
    QTest::addColumn<QString>("caption");
    // Every figure is a multiple of 15, so the division is exact: the panel comes to 16, 56, 265
    // by 137 pixels.
    QTest::newRow("pnlLoad") << "pnlLoad" << QRect(240, 840, 3975, 2055) << composedText;
    QTest::newRow("cmdOK") << "cmdOK" << QRect(1680, 3000, 1215, 375) << "OK";
    QTest::newRow("Image1") << "Image1" << QRect(0, 0, 4455, 1455) << QString();
}

void TestFormLoad::controlsMatchTheLayoutTable()
{
    QFETCH(QString, name);
    QFETCH(QRect, twips);
    QFETCH(QString, caption);
    formLoad *about = formLoad::ShowForm(false);
    auto *w = about->findChild<QWidget *>(name);
    QVERIFY(w);
    QCOMPARE(w->parentWidget(), about);
    QCOMPARE(w->geometry(),
             QRect(twips.left() / 15, twips.top() / 15, twips.width() / 15, twips.height() / 15));
    QVERIFY(w->isVisible() && w->isEnabled());
    // The type of the control decides how its caption is read; for any other type the caption
    // column is not compared.
    if (auto *panel = qobject_cast<platform::Panel3D *>(w))
        QCOMPARE(panel->caption(), caption);
    else if (auto *button = qobject_cast<QPushButton *>(w))
        QCOMPARE(button->text(), caption);
}

void TestFormLoad::window()
{
    formLoad *about = formLoad::ShowForm(false);
    QVERIFY(QTest::qWaitForWindowExposed(about));
    QCOMPARE(about->objectName(), QStringLiteral("formLoad"));
    QCOMPARE(about->windowTitle(), QStringLiteral("About Kestrova"));
    QCOMPARE(about->size(), QSize(4440 / 15, 3690 / 15));
    QCOMPARE(about->minimumSize(), about->maximumSize()); // cannot be resized
    const Qt::WindowFlags flags = about->windowFlags();
    QVERIFY(!(flags & Qt::WindowMinimizeButtonHint) && !(flags & Qt::WindowMaximizeButtonHint));
    QVERIFY(flags & Qt::WindowCloseButtonHint);
    QVERIFY(!about->isModal());
    QCOMPARE(QApplication::focusWidget(), about->cmdOK);
    QCOMPARE(about->palette().color(QPalette::Window), QColor(128, 128, 255));

    platform::Panel3D *panel = about->pnlLoad;
    QCOMPARE(panel->font().pointSizeF(), 9.75);
    QVERIFY(panel->font().bold());
    QCOMPARE(panel->palette().color(QPalette::Window), QColor(192, 192, 192));
    QCOMPARE(panel->bevelOuter(), platform::Panel3D::Bevel::Raised);
    QCOMPARE(panel->bevelInner(), platform::Panel3D::Bevel::Raised);
    QCOMPARE(panel->bevelWidth(), 2);
    QCOMPARE(panel->shading(), platform::Panel3D::Shading::RaisedLight);
    QCOMPARE(panel->alignment(), Qt::AlignHCenter | Qt::AlignTop);

    // Centred by its outer size.
    const QRect screen = QGuiApplication::primaryScreen()->geometry();
    // The frame's size counts, not the client area's; one pixel of leeway covers the rounding when
    // an odd size is halved.
    QVERIFY(qAbs(about->frameGeometry().center().x() - screen.center().x()) <= 1);
    QVERIFY(qAbs(about->frameGeometry().center().y() - screen.center().y()) <= 1);
}

// The picture covers rows 0 to 96 and the panel starts at row 56, so they overlap. Qt paints later
// children over earlier ones, which is why the order of the children is checked.
void TestFormLoad::pictureLiesUnderThePanel()
{
    formLoad *about = formLoad::ShowForm(false);
    QVERIFY(QTest::qWaitForWindowExposed(about));
    QCOMPARE(about->Image1->picture().toImage(), QPixmap(images::kestrova).toImage());
    // Drawn on the background, first of the window's controls.
    QCOMPARE(about->children().indexOf(about->Image1) < about->children().indexOf(about->pnlLoad),
             true);
    QCOMPARE(about->childAt(about->pnlLoad->geometry().center()), about->pnlLoad);
    QCOMPARE(about->childAt(QPoint(5, 5)), about->Image1);

    // Stretched over the whole rectangle: the icon's transparent top-left corner shows the window's
    // light blue, and its black outline shows up stretched at the bottom left.
    const QImage shot = about->grab().toImage();
    QCOMPARE(shot.pixelColor(2, 2), QColor(128, 128, 255));
    const QImage icon = QPixmap(images::kestrova).toImage();
    const QRect image = about->Image1->geometry();
    const QPoint inIcon(1, 24); // a black outline pixel of the lower link
    QCOMPARE(icon.pixelColor(inIcon), QColor(0, 0, 0));
    // With a picture of 297 by 97 pixels this gives x = 297 * 1 / 32 + 2 = 11 and y = 97 * 24 / 32
    // + 1 = 73. The added pixels move the point inside the enlarged icon pixel, away from its
    // edge. It must also stay left of x = 16, where the panel begins and would cover it.
    const QPoint stretched(image.width() * inIcon.x() / 32 + 2,
                           image.height() * inIcon.y() / 32 + 1);
    QCOMPARE(shot.pixelColor(stretched), QColor(0, 0, 0));
}

void TestFormLoad::textIsComposedOncePerWindow()
{
    formLoad *first = formLoad::ShowForm(false);
    QCOMPARE(first->pnlLoad->caption(), composedText);
    // Asked again while open: the same window, brought forward, not loaded again.
    QCOMPARE(formLoad::ShowForm(false), first);
    QCOMPARE(first->pnlLoad->caption(), composedText);
    // Hidden windows count too, so a second one loaded but never shown would be noticed.
    QCOMPARE(aboutWindows(), 1);

    // The QPointer turns null when the window is destroyed, which shows that closing also deletes
    // it, not just hides it.
    QPointer<formLoad> closed = first;
    QTest::mouseClick(first->cmdOK, Qt::LeftButton);
    settle();
    QVERIFY(!closed);
    formLoad *second = formLoad::ShowForm(false);
    QCOMPARE(second->pnlLoad->caption(), composedText);
}

void TestFormLoad::closes_data()
{
    QTest::addColumn<int>("how");
    QTest::newRow("OK button") << 0;
    QTest::newRow("title bar close") << 1;
    QTest::newRow("Escape key") << 2;
}

void TestFormLoad::closes()
{
    QFETCH(int, how);
    QPointer<formLoad> about = formLoad::ShowForm(false);
    QVERIFY(QTest::qWaitForWindowActive(about));
    if (how == 0)
        QTest::mouseClick(about->cmdOK, Qt::LeftButton);
    else if (how == 1)
        about->close();
    else
        QTest::keyClick(about, Qt::Key_Escape);
    // Asked for again before the closed window has gone: a fresh one, which stays.
    QPointer<formLoad> next = formLoad::ShowForm(false);
    // The old window may still exist here, closed and awaiting deletion, and must not be handed
    // out again.
    QVERIFY(next != about);
    QTRY_VERIFY(!about);
    settle();
    QVERIFY(next && next->isVisible());
    // The old window was destroyed after the new one was stored in this global, and its end must
    // not have cleared the pointer.
    QCOMPARE(forms::formLoad, next.data());
    QCOMPARE(next->pnlLoad->caption(), composedText);
}

void TestFormLoad::modalReturnsOnceClosed()
{
    bool wasModal = false;
    // ShowForm hands back nothing until the window is closed, so both functions reach it through
    // the global, read when they run.
    whileModal([&] { wasModal = QApplication::activeModalWidget() == forms::formLoad; },
               [] { QTest::mouseClick(forms::formLoad->cmdOK, Qt::LeftButton); });
    QCOMPARE(formLoad::ShowForm(true), nullptr);
    QVERIFY(wasModal);
    settle();
    QCOMPARE(forms::formLoad, nullptr);
}

// Exit while the About window from the menu is still open: that window is shown modal, the caller
// waits for it, and the program can end after it.
void TestFormLoad::modalWhileModelessIsOpenShowsThatWindowModal()
{
    QPointer<formLoad> open = formLoad::ShowForm(false);
    QVERIFY(QTest::qWaitForWindowExposed(open));
    // Kept as a number because the window may be gone by the time of the comparison, when the
    // QPointer would be null. The caption is read inside the loop for the same reason.
    const quintptr openWindow = quintptr(open.data());
    quintptr shownModal = 0;
    QString text;
    whileModal(
        [&] {
            auto *modal = qobject_cast<formLoad *>(QApplication::activeModalWidget());
            shownModal = quintptr(modal);
            text = modal ? modal->pnlLoad->caption() : QString();
        },
        [&] { QTest::mouseClick(open->cmdOK, Qt::LeftButton); });
    QCOMPARE(formLoad::ShowForm(true), nullptr);
    QCOMPARE(shownModal, openWindow);
    QCOMPARE(text, composedText);
    // Only visible windows are counted, as the closed one may not be deleted until settle below.
    QCOMPARE(aboutWindows(true), 0);
    settle();
    QVERIFY(!open);
}

// Although modeless is asked for, ShowForm runs a modal loop here and returns null once the window
// is closed, so the click that closes it has to be queued beforehand.
void TestFormLoad::modelessUnderAModalWindowIsShownModal()
{
    QWidget modalWindow;
    modalWindow.setWindowModality(Qt::ApplicationModal);
    modalWindow.show();
    QVERIFY(QTest::qWaitForWindowExposed(&modalWindow));
    bool aboutWasModal = false;
    // Two modal windows are open at this point; Qt reports the one shown last as active, which has
    // to be the About window.
    whileModal([&] { aboutWasModal = QApplication::activeModalWidget() == forms::formLoad; },
               [] { QTest::mouseClick(forms::formLoad->cmdOK, Qt::LeftButton); });
    QCOMPARE(formLoad::ShowForm(false), nullptr);
    QVERIFY(aboutWasModal);
}

QTEST_MAIN(TestFormLoad)
#include "test_formload.moc"
