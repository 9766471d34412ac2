// SPDX-License-Identifier: GPL-3.0-or-later
// The 3-D push button: its frame, bevel, pressed look, caption or picture and focus rectangle read
// back pixel by pixel from a grab, and that it still behaves as a push button.

#include "platform/controls/button3d.h"
#include "platform/look/look.h"
#include "pixels.h"

#include <QApplication>
#include <QSignalSpy>
#include <QTest>

#include <functional>

using namespace platform;
using namespace pixels;
using Change = std::function<void(Button3D &)>;

// Lets a std::function be held in a QVariant, which is how the "change" column of
// settersRepaint_data hands its value to QFETCH.
Q_DECLARE_METATYPE(Change)

namespace {

// The button in a window with another one to take the focus away.
class FocusWindow {
public:
    // Both buttons are children of `window`, which deletes them, so the two pointers must not be
    // used after it is gone. The other button starts at x = 100, so `geometry` has to end left of
    // that to keep the two from overlapping; the tests below end at 89 at most.
    explicit FocusWindow(const QRect &geometry)
    {
        window.resize(200, 100);
        auto *other = new QPushButton(QStringLiteral("Other"), &window);
        other->move(100, 10);
        button = new Button3D(&window);
        button->setGeometry(geometry);
        otherButton = other;
    }

    // The button drawn without the focus, then with it; false when the focus would not move.
    bool grab(QImage &without, QImage &with)
    {
        // hasFocus() is true only in the active window, so activation has to come before either
        // focus change. Failures are returned as false because QVERIFY contains a bare return and
        // cannot be used in a function with a result.
        window.show();
        if (!QTest::qWaitForWindowActive(&window))
            return false;
        otherButton->setFocus();
        if (!QTest::qWaitFor([this] { return otherButton->hasFocus(); }))
            return false;
        // Grabbed only once the other button really has the focus. Nothing but the focus changes
        // between the two pictures, so their difference is the focus drawing alone.
        without = grabImage(button);
        button->setFocus();
        if (!QTest::qWaitFor([this] { return button->hasFocus(); }))
            return false;
        with = grabImage(button);
        return true;
    }

    QWidget window;
    Button3D *button = nullptr;

private:
    QPushButton *otherButton = nullptr;
};

} // namespace

// Qt Test runs the private slots as tests, calling a slot named with _data first and then its
// partner once for each row.
class TestButton3D : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();

    void released_data();
    void released();
    void pressed_data();
    void pressed();
    void pressedShiftsCaption();
    void defaultFrame();
    void picture();
    void picturePressed();
    void disabledEmbossed();
    void focusRect();
    void focusRectAroundPicture();
    void clicks();
    void sizeHint();
    void settersRepaint_data();
    void settersRepaint();
};

void TestButton3D::initTestCase()
{
    applyClassicLook(*qApp);
}

void TestButton3D::released_data()
{
    QTest::addColumn<int>("width");
    QTest::newRow("bevel 1") << 1;
    QTest::newRow("bevel 2") << 2;
    QTest::newRow("bevel 3") << 3;
}

void TestButton3D::released()
{
    QFETCH(int, width);
    Button3D button;
    button.resize(70, 30);
    button.setBevelWidth(width);
    QCOMPARE(button.bevelWidth(), width);
    const QImage img = grabImage(&button);
    // Lines through the middle of the 70 by 30 button, well away from its corners. The last column
    // is 69 and the last row 29.
    const int midX = 35, midY = 15;

    // The black frame, its corners cut.
    QCOMPARE(img.pixel(0, midY), black);
    QCOMPARE(img.pixel(midX, 0), black);
    QCOMPARE(img.pixel(69, midY), black);
    QCOMPARE(img.pixel(midX, 29), black);
    QVERIFY(img.pixel(0, 0) != black);
    QVERIFY(img.pixel(69, 29) != black);
    // The raised bevel.
    for (int i = 1; i <= width; ++i) {
        // For width 3 this reads white at x = 1 to 3 and dark grey at x = 68 down to 66.
        QCOMPARE(img.pixel(i, midY), white);
        QCOMPARE(img.pixel(midX, i), white);
        QCOMPARE(img.pixel(69 - i, midY), darkGrey);
        QCOMPARE(img.pixel(midX, 29 - i), darkGrey);
    }
    // Then the face, in the palette's Button colour.
    QCOMPARE(img.pixel(width + 1, midY), lightGrey);
    // The first and last face pixels just inside the bevel: x = 4 and 65 for width 3.
    QCOMPARE(img.pixel(68 - width, midY), lightGrey);
    QCOMPARE(img.pixel(midX, midY), lightGrey);
}

void TestButton3D::pressed_data()
{
    // The same widths as for the released button, to show that the pressed edge stays one pixel
    // wide whatever the bevel width.
    released_data();
}

void TestButton3D::pressed()
{
    QFETCH(int, width);
    Button3D button;
    button.resize(70, 30);
    button.setBevelWidth(width);
    // Sets the pressed state directly, with no mouse event and no click.
    button.setDown(true);
    const QImage img = grabImage(&button);
    const int midX = 35, midY = 15;

    QCOMPARE(img.pixel(0, midY), black);
    QCOMPARE(img.pixel(69, midY), black);
    // Dark grey along the top and left edges only; no highlight, no shadow bottom right.
    QCOMPARE(img.pixel(1, midY), darkGrey);
    QCOMPARE(img.pixel(midX, 1), darkGrey);
    // With bevel width 2 or 3 this pixel is white while the button is up, so light grey here shows
    // that the bevel is gone and not merely recoloured.
    QCOMPARE(img.pixel(2, midY), lightGrey);
    QCOMPARE(img.pixel(midX, 2), lightGrey);
    QCOMPARE(img.pixel(68, midY), lightGrey);
    QCOMPARE(img.pixel(midX, 28), lightGrey);
    QVERIFY(boundsOf(img, img.rect().adjusted(1, 1, -1, -1), white).isNull());
}

void TestButton3D::pressedShiftsCaption()
{
    Button3D button;
    button.resize(80, 30);
    button.setFont(crispFont());
    button.setText(QStringLiteral("OK"));
    // Leaves out the black frame, which would otherwise count as part of the caption's bounds.
    const QRect face = button.rect().adjusted(4, 4, -4, -4);

    const QRect up = boundsOf(grabImage(&button), face, black);
    button.setDown(true);
    const QRect down = boundsOf(grabImage(&button), face, black);
    QVERIFY(!up.isNull());
    // Equal only if the whole caption moved by one pixel each way; a caption cut off at the edge
    // of `face` would give a smaller rectangle.
    QCOMPARE(down, up.translated(1, 1));
    // The caption is centred on the face.
    QVERIFY(qAbs(up.center().x() - button.rect().center().x()) <= 1);
    // More slack than across, because the bounds are those of the ink, and "OK" has no descenders
    // to fill the lower part of its line.
    QVERIFY(qAbs(up.center().y() - button.rect().center().y()) <= 2);
}

void TestButton3D::defaultFrame()
{
    Button3D button;
    button.resize(70, 30);
    button.setBevelWidth(2);
    button.setDefault(true);
    QVERIFY(button.isDefault());
    const QImage img = grabImage(&button);
    // The default button's frame is two pixels wide and pushes the bevel inwards: black at x = 0
    // and 1, white at 2 and 3, face from 4.
    QCOMPARE(img.pixel(0, 15), black);
    QCOMPARE(img.pixel(1, 15), black);
    QCOMPARE(img.pixel(68, 15), black);
    QCOMPARE(img.pixel(35, 1), black);
    QCOMPARE(img.pixel(35, 28), black);
    QCOMPARE(img.pixel(2, 15), white);
    QCOMPARE(img.pixel(3, 15), white);
    QCOMPARE(img.pixel(67, 15), darkGrey);
    QCOMPARE(img.pixel(4, 15), lightGrey);

    button.setDefault(false);
    QCOMPARE(grabImage(&button).pixel(1, 15), white);
}

void TestButton3D::picture()
{
    Button3D button;
    button.resize(60, 40);
    button.setFont(crispFont());
    button.setText(QStringLiteral("Hidden"));
    button.setPicture(redSquare(10));
    QCOMPARE(button.picture().size(), QSize(10, 10));
    QCOMPARE(button.text(), QStringLiteral("Hidden")); // the caption is kept, just not drawn

    const QImage img = grabImage(&button);
    const QRect picture = boundsOf(img, img.rect(), red);
    QCOMPARE(picture.size(), QSize(10, 10));
    // QRect::center() rounds down for even sizes: a square covering x = 25 to 34 has its centre at
    // 29, hence the tolerance of one.
    QVERIFY(qAbs(picture.center().x() - 30) <= 1);
    QVERIFY(qAbs(picture.center().y() - 20) <= 1);
    QCOMPARE(img.pixel(30, 20), red);
    // No caption: nothing black inside the frame.
    QVERIFY(boundsOf(img, img.rect().adjusted(1, 1, -1, -1), black).isNull());
}

void TestButton3D::picturePressed()
{
    Button3D button;
    button.resize(60, 40);
    button.setPicture(redSquare(10));
    const QRect up = boundsOf(grabImage(&button), button.rect(), red);
    button.setDown(true);
    const QRect down = boundsOf(grabImage(&button), button.rect(), red);
    QCOMPARE(down, up.translated(1, 1));

    // A picture larger than the face stays inside the bevel.
    button.setDown(false);
    button.setPicture(redSquare(100));
    const QImage img = grabImage(&button);
    // Three pixels a side are one of frame and two of the default bevel, so the red reaches
    // exactly from (3, 3) to (56, 36).
    QCOMPARE(boundsOf(img, img.rect(), red), button.rect().adjusted(3, 3, -3, -3));
    QCOMPARE(img.pixel(1, 20), white);
    QCOMPARE(img.pixel(58, 20), darkGrey);
}

void TestButton3D::disabledEmbossed()
{
    Button3D button;
    button.resize(80, 30);
    button.setFont(crispFont());
    button.setText(QStringLiteral("Off"));
    button.setEnabled(false);
    const QImage img = grabImage(&button);
    // Without the bevel, whose own white and dark grey would be taken for the caption's.
    const QRect face = button.rect().adjusted(3, 3, -3, -3);
    QVERIFY(boundsOf(img, face, black).isNull());
    const QRect grey = boundsOf(img, face, darkGrey);
    const QRect light = boundsOf(img, face, white);
    QVERIFY(!grey.isNull());
    QVERIFY(!light.isNull());
    // The white copy lies one pixel right of and below the grey one. Their bottom right corners
    // are compared because the grey caption ends short of that edge and cannot cover it there.
    QCOMPARE(light.bottomRight(), grey.bottomRight() + QPoint(1, 1));
    // The bevel is drawn as for an enabled button.
    QCOMPARE(img.pixel(1, 15), white);
    QCOMPARE(img.pixel(78, 15), darkGrey);
}

void TestButton3D::focusRect()
{
    FocusWindow fixture(QRect(10, 10, 80, 30));
    Button3D *button = fixture.button;
    button->setFont(crispFont());
    button->setText(QStringLiteral("Go"));
    QImage without, with;
    QVERIFY(fixture.grab(without, with));

    const QRect face = button->rect().adjusted(3, 3, -3, -3);
    // Measured without the focus, since the dots of the focus rectangle are black too and would
    // widen the bounds.
    const QRect text = boundsOf(without, face, black);
    const QRect changed = changedBetween(without, with);
    QVERIFY(!changed.isNull());
    // A dotted rectangle around the caption, on the face.
    QVERIFY(face.contains(changed));
    // The rectangle keeps outside the caption's ink on all four sides, while the next check keeps
    // it close to the caption instead of running round the whole face.
    QVERIFY(changed.contains(text.adjusted(-1, -1, 1, 1)));
    QVERIFY(changed.width() < text.width() + 10);
    int dots = 0, gaps = 0;
    for (int x = changed.left(); x <= changed.right(); ++x)
        (with.pixel(x, changed.top()) == black ? dots : gaps)++;
    // Alternating pixels differ in number by one at most, such as 8 dots and 7 gaps in a row of
    // 15. A solid line has no gaps and fails.
    QVERIFY(dots > 0 && gaps > 0 && qAbs(dots - gaps) <= 1);
}

void TestButton3D::focusRectAroundPicture()
{
    FocusWindow fixture(QRect(10, 10, 60, 40));
    Button3D *button = fixture.button;
    button->setPicture(redSquare(12));
    QImage without, with;
    QVERIFY(fixture.grab(without, with));

    const QRect picture = boundsOf(without, button->rect(), red);
    // The focus rectangle must neither move the picture nor paint over its outer edge.
    QCOMPARE(boundsOf(with, button->rect(), red), picture);
    const QRect changed = changedBetween(without, with);
    QVERIFY(!changed.isNull());
    QVERIFY(changed.contains(picture.adjusted(-1, -1, 1, 1)));
    // Fails if taking the focus alters the frame or the bevel as well.
    QVERIFY(button->rect().adjusted(3, 3, -3, -3).contains(changed));
}

void TestButton3D::clicks()
{
    Button3D button;
    button.resize(80, 30);
    button.setText(QStringLiteral("&Run"));
    QCOMPARE(button.focusPolicy(), Qt::StrongFocus);
    QSignalSpy clicked(&button, &QAbstractButton::clicked);

    QTest::mouseClick(&button, Qt::LeftButton, {}, QPoint(40, 15));
    QCOMPARE(clicked.count(), 1);
    // The whole rectangle, frame included, takes the click.
    QTest::mouseClick(&button, Qt::LeftButton, {}, QPoint(0, 15));
    QCOMPARE(clicked.count(), 2);
    // The bottom right corner pixel, which the frame leaves unpainted, still belongs to the
    // button.
    QTest::mouseClick(&button, Qt::LeftButton, {}, QPoint(79, 29));
    QCOMPARE(clicked.count(), 3);

    QTest::keyClick(&button, Qt::Key_Space);
    QCOMPARE(clicked.count(), 4);

    // Held down it reads as pressed, and draws so.
    QTest::mousePress(&button, Qt::LeftButton, {}, QPoint(40, 15));
    QVERIFY(button.isDown());
    QCOMPARE(grabImage(&button).pixel(1, 15), darkGrey);
    QTest::mouseRelease(&button, Qt::LeftButton, {}, QPoint(40, 15));
    QVERIFY(!button.isDown());
    QCOMPARE(grabImage(&button).pixel(1, 15), white);
    // The release inside the button completes the press above, making the fifth click; the
    // disabled button below must leave the count there.
    QCOMPARE(clicked.count(), 5);

    button.setEnabled(false);
    QTest::mouseClick(&button, Qt::LeftButton, {}, QPoint(40, 15));
    QCOMPARE(clicked.count(), 5);
}

void TestButton3D::sizeHint()
{
    Button3D button;
    button.setText(QStringLiteral("Cancel"));
    const QFontMetrics fm(button.font());
    const QSize hint = button.sizeHint();
    // With the default bevel width of 2 the hint has to exceed the caption's width by more than 8
    // pixels.
    QVERIFY(hint.width()
            > fm.horizontalAdvance(QStringLiteral("Cancel")) + 2 * (2 + button.bevelWidth()));
    QVERIFY(hint.height() > fm.height() + 2 * (2 + button.bevelWidth()));

    button.setBevelWidth(5);
    // Going from the default 2 to 5 adds three pixels on each side, so six in both directions.
    QCOMPARE(button.sizeHint(), hint + QSize(6, 6));

    Button3D picture;
    picture.setPicture(redSquare(32));
    // At least 38 pixels for the 32 pixel picture: one of frame and two of bevel on each side.
    QVERIFY(picture.sizeHint().width() >= 32 + 2 * (1 + picture.bevelWidth()));
    QVERIFY(picture.sizeHint().height() >= 32 + 2 * (1 + picture.bevelWidth()));
}

void TestButton3D::settersRepaint_data()
{
    QTest::addColumn<Change>("change");
    // Both rows set a value the new button does not have yet, so a setter that skips unchanged
    // values still has to repaint.
    QTest::newRow("bevel width") << Change([](Button3D &b) { b.setBevelWidth(4); });
    QTest::newRow("picture") << Change([](Button3D &b) { b.setPicture(redSquare(8)); });
}

void TestButton3D::settersRepaint()
{
    QFETCH(Change, change);
    QWidget window;
    window.resize(200, 100);
    auto *button = new Button3D(&window);
    button->setGeometry(100, 0, 80, 30);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    // Lets the paints caused by showing the window pass before counting begins; otherwise one of
    // them could satisfy the check without the setter doing anything.
    QTest::qWait(20);

    PaintCounter counter;
    button->installEventFilter(&counter);
    change(*button);
    // Widget updates are normally painted later from the event loop, so the check is retried while
    // events are processed.
    QTRY_VERIFY(counter.paints > 0);
}

QTEST_MAIN(TestButton3D)
#include "test_button3d.moc"
