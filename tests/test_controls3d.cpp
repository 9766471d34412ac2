// The 3-D controls: what Panel3D and Button3D draw (read back pixel by pixel from a grab), that
// Button3D still behaves as a push button, and what a screen reader learns about them.
//
// Set KESTROVA_SAVE_GRABS=1 to have gallery() write /tmp/kestrova_controls3d.png for a look by eye.

#include "platform/controls/accessibility.h"
#include "platform/controls/button3d.h"
#include "platform/look/look.h"
#include "platform/controls/panel3d.h"

#include <QAccessible>
#include <QApplication>
#include <QImage>
#include <QLabel>
#include <QPainter>
#include <QSignalSpy>
#include <QTest>

using namespace platform;
using Bevel = Panel3D::Bevel;
using Shading = Panel3D::Shading;

// Makes the two enums known to Qt's meta-type system, through which addColumn<Bevel>() and QFETCH
// carry the values of the data tables. The macro specialises a global template, so it stays
// outside the unnamed namespace below.
Q_DECLARE_METATYPE(Panel3D::Bevel)
Q_DECLARE_METATYPE(Panel3D::Shading)

namespace {

// These are compared with == against whole pixels. qRgb() sets alpha to 255, and a pixel read from
// a Format_RGB32 image is opaque too, so equal colours give equal values. The greys and white must
// match what the look set up in initTestCase() makes the controls draw.
const QRgb white = qRgb(255, 255, 255);
const QRgb darkGrey = qRgb(128, 128, 128);
const QRgb lightGrey = qRgb(192, 192, 192);
const QRgb black = qRgb(0, 0, 0);
const QRgb red = qRgb(255, 0, 0);

QImage grabImage(QWidget *w)
{
    // grab() renders the widget without its being shown, so most drawing tests need no window. The
    // fixed format gives every reader of the image the same opaque pixel layout.
    return w->grab().toImage().convertToFormat(QImage::Format_RGB32);
}

QString colourName(QRgb c)
{
    return QStringLiteral("(%1,%2,%3)").arg(qRed(c)).arg(qGreen(c)).arg(qBlue(c));
}

// The bounding box of the pixels within `area` for which `match` holds; null if there are none.
template <typename Match>
QRect boundsOf(const QImage &img, const QRect &area, Match match)
{
    // The box starts out null, and uniting a null rectangle with another yields the other, so the
    // first match sets it and later ones stretch it. Matches at (3,5) and (7,2) give columns 3 to
    // 7 and rows 2 to 5.
    QRect box;
    // Clipping to the image keeps pixel() within range. If nothing of the area is left, the loops
    // do not run and the result stays null.
    const QRect r = area & img.rect();
    for (int y = r.top(); y <= r.bottom(); ++y)
        for (int x = r.left(); x <= r.right(); ++x)
            if (match(img.pixel(x, y)))
                box |= QRect(x, y, 1, 1);
    return box;
}

// Overload resolution prefers this plain function to the template when the last argument is
// exactly a QRgb. An int would pick the template instead and fail to compile, as an int cannot be
// called.
QRect boundsOf(const QImage &img, const QRect &area, QRgb colour)
{
    return boundsOf(img, area, [colour](QRgb p) { return p == colour; });
}

// Text pixels, antialiased or not: clearly darker than the light grey face.
bool isDark(QRgb p)
{
    // The light grey face has a grey value of 192 and the dark grey bevel 128, so neither counts;
    // black has 0. An antialiased edge between text and face counts once roughly half of it is
    // black.
    return qGray(p) < 100;
}

// Fonts that draw exact colours (no antialiasing), so that text, highlight and shadow pixels can be
// told apart. The classic control font ("MS Sans Serif", a bitmap font) comes in a few sizes only.
QFont crispFont()
{
    QFont f = controlFont();
    // Without antialiasing a text pixel has either the full pen colour or the background's, which
    // lets the tests look for text with an exact colour match.
    f.setStyleStrategy(QFont::NoAntialias);
    return f;
}

QFont scalableFont(int pixels)
{
    QFont f(QStringLiteral("DejaVu Sans"));
    // A size in pixels does not depend on the screen's resolution, so the reach and size
    // comparisons made with this font hold at any DPI.
    f.setPixelSize(pixels);
    f.setStyleStrategy(QFont::NoAntialias);
    return f;
}

// The colours expected from the outside edge inwards, on each side, for a panel's bevels.
QList<QRgb> expectedEdge(Bevel outer, Bevel inner, int width, bool topOrLeft)
{
    // A raised bevel is lit at the top and left, an inset one at the bottom and right; comparing
    // the two booleans covers all four cases. Inset at the bottom gives false == false, so white;
    // Inset at the top gives false == true, so dark grey. Bevel::None would pass for Inset here,
    // which is why the code below checks for it first.
    auto colourOf = [topOrLeft](Bevel b) {
        const bool lit = (b == Bevel::Raised) == topOrLeft;
        return lit ? white : darkGrey;
    };
    // Raised outside and Inset inside at width 2, seen from the top or left, gives white, white,
    // light grey, dark grey, dark grey, then two light greys: seven entries.
    QList<QRgb> edge;
    if (outer != Bevel::None)
        for (int i = 0; i < width; ++i)
            edge << colourOf(outer);
    if (outer != Bevel::None && inner != Bevel::None)
        edge << lightGrey; // the gap
    if (inner != Bevel::None)
        for (int i = 0; i < width; ++i)
            edge << colourOf(inner);
    // Two background pixels are expected after the last bevel, so a bevel drawn one pixel too wide
    // fails as well as one too narrow.
    edge << lightGrey << lightGrey; // then the background
    return edge;
}

// Red is not among the colours the button tests expect for frame, bevel, face or text, so the
// bounding box of red pixels is that of the picture.
QPixmap redSquare(int side)
{
    QPixmap pm(side, side);
    pm.fill(Qt::red);
    return pm;
}

// The list owns heap copies made by recordEvent(); clearEvents() is what frees them. Being local
// to the function, it is created on first use.
QList<QAccessibleEvent *> &recordedEvents()
{
    static QList<QAccessibleEvent *> events;
    return events;
}

void recordEvent(QAccessibleEvent *event)
{
    // A copy is stored because the event belongs to whoever sent it and need not outlive this
    // call. Only the object and the type are kept. The object may be gone later, so its pointer is
    // good for comparison, not for use.
    recordedEvents().append(new QAccessibleEvent(event->object(), event->type()));
}

void clearEvents()
{
    // The events are deleted before the list is emptied, since clear() drops only the pointers and
    // would leak what they point to.
    qDeleteAll(recordedEvents());
    recordedEvents().clear();
}

} // namespace

// Each private slot is a test that QTest finds through the meta-object, and a slot named with
// _data fills the table for its namesake. Most tests build a control on the stack, set its
// properties, grab it and compare pixels, or ask Qt for its accessible interface and compare what
// that reports. What they share is the application-wide look and handlers set in initTestCase()
// and the list of recorded events, which cleanup() empties.
class TestControls3D : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanup();

    // Panel3D drawing
    void panelBevels_data();
    void panelBevels();
    void panelBevelCorners();
    void panelBackgroundFollowsPalette();
    void panelCaptionRect_data();
    void panelCaptionRect();
    void panelAlignment_data();
    void panelAlignment();
    void panelWordWrap();
    void panelBlankCaptionDrawsNothing_data();
    void panelBlankCaptionDrawsNothing();
    void panelShading_data();
    void panelShading();
    void panelCaptionColourAndFont();
    void panelSetters();
    void settersRepaint_data();
    void settersRepaint();
    void panelCaptionChanged();

    // Button3D drawing and behaviour
    void buttonReleased_data();
    void buttonReleased();
    void buttonPressed_data();
    void buttonPressed();
    void buttonPressedShiftsCaption();
    void buttonDefaultFrame();
    void buttonPicture();
    void buttonPicturePressed();
    void buttonDisabledEmbossed();
    void buttonFocusRect();
    void buttonFocusRectAroundPicture();
    void buttonClicks();
    void buttonSizeHint();

    // Accessibility
    void panelReadsAsCaption_data();
    void panelReadsAsCaption();
    void panelNameFollowsSetCaption();
    void panelNotifiesNameChange();
    void panelWithChildren();
    void panelExplicitAccessibleName();
    void labelUntouched();
    void buttonAccessibleName();
    void pictureButtonKeepsWindowName();
    void buttonAccessiblePress();

    void gallery();
};

void TestControls3D::initTestCase()
{
    // The look comes first, before any control exists, because the tests compare exact palette
    // colours and use the control font.
    applyClassicLook(*qApp);
    installAccessibility();
    installAccessibility(); // a second call is harmless
    // From here on, accessibility updates that Qt hands out go to recordEvent(). Qt drops them
    // earlier while accessibility is inactive, so the list can stay empty for a whole run.
    QAccessible::installUpdateHandler(recordEvent);
}

void TestControls3D::cleanup()
{
    // QTest calls this after each test function, and after each row of a data-driven one, so
    // events recorded in one run do not count in the next.
    clearEvents();
}

// --- Panel3D drawing -----------------------------------------------------------------------------

void TestControls3D::panelBevels_data()
{
    QTest::addColumn<Bevel>("outer");
    QTest::addColumn<Bevel>("inner");
    QTest::addColumn<int>("width");

    // Five combinations at three widths give 15 rows. The width is part of the row name, so that a
    // failure can be told apart and a single row run by name.
    for (int w : {1, 2, 3}) {
        QTest::addRow("raised, width %d", w) << Bevel::Raised << Bevel::None << w;
        QTest::addRow("inset, width %d", w) << Bevel::Inset << Bevel::None << w;
        QTest::addRow("raised+inset, width %d", w) << Bevel::Raised << Bevel::Inset << w;
        QTest::addRow("inset+raised, width %d", w) << Bevel::Inset << Bevel::Raised << w;
        QTest::addRow("inner raised only, width %d", w) << Bevel::None << Bevel::Raised << w;
    }
    // Two equal bevels must still be separated by the gap: white, white, light grey, white, white
    // along the top and left.
    QTest::newRow("raised+raised, width 2") << Bevel::Raised << Bevel::Raised << 2;
    // With neither bevel the width must have no effect; only the two background pixels are
    // expected at each edge.
    QTest::newRow("none") << Bevel::None << Bevel::None << 2;
}

void TestControls3D::panelBevels()
{
    QFETCH(Bevel, outer);
    QFETCH(Bevel, inner);
    QFETCH(int, width);

    Panel3D panel;
    panel.resize(60, 40);
    panel.setBevelOuter(outer);
    panel.setBevelInner(inner);
    panel.setBevelWidth(width);
    const QImage img = grabImage(&panel);
    QCOMPARE(img.size(), QSize(60, 40));

    // The length of the expected list depends on the bevels and the width but not on the side, so
    // both lists are equally long and one index serves both in the loop.
    const QList<QRgb> lit = expectedEdge(outer, inner, width, true);
    const QList<QRgb> shaded = expectedEdge(outer, inner, width, false);
    // The samples run through the middle of each side, clear of the corners. The longest list, two
    // bevels of width 3, has 3 + 1 + 3 + 2 = 9 entries and so ends well before the centre.
    const int midX = 30, midY = 20;
    for (int i = 0; i < lit.size(); ++i) {
        const QString at = QStringLiteral(" %1 px in").arg(i);
        // QVERIFY2 is used instead of QCOMPARE so that a failure names the edge, the depth and the
        // colour found there.
        QVERIFY2(img.pixel(i, midY) == lit[i], qPrintable("left edge" + at + ": " + colourName(img.pixel(i, midY))));
        QVERIFY2(img.pixel(midX, i) == lit[i], qPrintable("top edge" + at + ": " + colourName(img.pixel(midX, i))));
        // The right and bottom edges are read inwards from the last column, 59, and the last row,
        // 39, to match the order of the expected list.
        QVERIFY2(img.pixel(59 - i, midY) == shaded[i],
                 qPrintable("right edge" + at + ": " + colourName(img.pixel(59 - i, midY))));
        QVERIFY2(img.pixel(midX, 39 - i) == shaded[i],
                 qPrintable("bottom edge" + at + ": " + colourName(img.pixel(midX, 39 - i))));
    }
}

void TestControls3D::panelBevelCorners()
{
    // Ring after ring the top-right and bottom-left corners are split along the diagonal.
    Panel3D panel;
    // No bevel kind is set, so this test leans on the defaults checked in panelSetters(): Raised
    // outside, None inside.
    panel.resize(40, 30);
    panel.setBevelWidth(3);
    const QImage img = grabImage(&panel);
    QCOMPARE(img.pixel(0, 0), white);
    QCOMPARE(img.pixel(2, 2), white);
    QCOMPARE(img.pixel(39, 29), darkGrey);
    QCOMPARE(img.pixel(39, 0), darkGrey); // top-right: outermost ring gives the corner to the shadow
    QCOMPARE(img.pixel(38, 0), white);
    // The second ring has its own top-right corner at (38,1), which is dark again, while (38,0)
    // just above it still belongs to the white top edge of the first ring.
    QCOMPARE(img.pixel(38, 1), darkGrey);
    QCOMPARE(img.pixel(0, 29), darkGrey);
    QCOMPARE(img.pixel(0, 28), white);
    // At the bottom left the same happens: (1,28) is the corner of the second ring and dark, while
    // (0,28) beside it lies on the white left edge of the first.
    QCOMPARE(img.pixel(1, 28), darkGrey);
}

void TestControls3D::panelBackgroundFollowsPalette()
{
    Panel3D panel;
    panel.resize(40, 30);
    QPalette pal = panel.palette();
    pal.setColor(QPalette::Window, QColor(0, 128, 128));
    panel.setPalette(pal);
    const QImage img = grabImage(&panel);
    // The panel has no caption, so its centre shows nothing but the background.
    QCOMPARE(img.pixel(20, 15), qRgb(0, 128, 128));
    QCOMPARE(img.pixel(0, 15), white); // the bevels keep their colours
}

void TestControls3D::panelCaptionRect_data()
{
    QTest::addColumn<Bevel>("outer");
    QTest::addColumn<Bevel>("inner");
    QTest::addColumn<int>("width");
    QTest::addColumn<int>("bevels"); // pixels taken by the bevels (and gap) on each side

    // The width counts only for bevels that are present, so a width of 2 takes no room here. With
    // both bevels the sum is twice the width plus one for the gap: 3 + 1 + 3 = 7 in the last row.
    QTest::newRow("none") << Bevel::None << Bevel::None << 2 << 0;
    QTest::newRow("outer 1") << Bevel::Raised << Bevel::None << 1 << 1;
    QTest::newRow("outer 3") << Bevel::Inset << Bevel::None << 3 << 3;
    QTest::newRow("inner 2") << Bevel::None << Bevel::Inset << 2 << 2;
    QTest::newRow("both 1") << Bevel::Raised << Bevel::Inset << 1 << 3;
    QTest::newRow("both 3") << Bevel::Raised << Bevel::Inset << 3 << 7;
}

void TestControls3D::panelCaptionRect()
{
    QFETCH(Bevel, outer);
    QFETCH(Bevel, inner);
    QFETCH(int, width);
    QFETCH(int, bevels);

    Panel3D panel;
    panel.resize(100, 50);
    panel.setBevelOuter(outer);
    panel.setBevelInner(inner);
    panel.setBevelWidth(width);
    const QRect r = panel.captionRect();
    // For the row "both 3" this leaves columns 7 to 92 and rows 7 to 42 of the 100 x 50 panel.
    const QRect inside = panel.rect().adjusted(bevels, bevels, -bevels, -bevels);
    QVERIFY2(inside.contains(r), qPrintable(QStringLiteral("caption rect %1,%2 %3x%4")
                                                .arg(r.x()).arg(r.y()).arg(r.width()).arg(r.height())));
    // The clearance between bevel and caption rectangle is measured on each side separately, and 1
    // or 2 pixels are accepted. right() and bottom() name the last pixel inside a QRect, so the
    // differences count alike on all four sides.
    for (int margin : {r.left() - inside.left(), r.top() - inside.top(), inside.right() - r.right(),
                       inside.bottom() - r.bottom()}) {
        QVERIFY2(margin >= 1 && margin <= 2, qPrintable(QString::number(margin)));
    }
}

void TestControls3D::panelAlignment_data()
{
    QTest::addColumn<int>("horizontal");
    QTest::addColumn<int>("vertical");
    QTest::addColumn<int>("column"); // where the caption must be, in a 3 x 3 grid of captionRect()
    QTest::addColumn<int>("row");

    // The order of the entries matters: their index is also the column or row of the grid cell in
    // which the caption is expected.
    const struct {
        Qt::AlignmentFlag flag;
        const char *name;
    } hs[] = {{Qt::AlignLeft, "left"}, {Qt::AlignHCenter, "hcenter"}, {Qt::AlignRight, "right"}},
      vs[] = {{Qt::AlignTop, "top"}, {Qt::AlignVCenter, "vcenter"}, {Qt::AlignBottom, "bottom"}};
    for (int row = 0; row < 3; ++row)
        for (int column = 0; column < 3; ++column)
            QTest::addRow("%s %s", vs[row].name, hs[column].name)
                << int(hs[column].flag) << int(vs[row].flag) << column << row;
}

void TestControls3D::panelAlignment()
{
    QFETCH(int, horizontal);
    QFETCH(int, vertical);
    QFETCH(int, column);
    QFETCH(int, row);

    Panel3D panel;
    // The bevels set below take 2 + 1 + 2 = 5 pixels on each side, which is also the inset used
    // for the whole-panel search further down.
    panel.resize(180, 90);
    panel.setBevelOuter(Bevel::Raised);
    panel.setBevelInner(Bevel::Inset);
    panel.setBevelWidth(2);
    panel.setAlignment(Qt::Alignment(horizontal | vertical));
    // "Ab" has a capital and no descender, so its ink ends on the baseline. The top and bottom
    // checks at the end of this test count on that.
    panel.setCaption(QStringLiteral("Ab"));
    QCOMPARE(panel.alignment(), Qt::Alignment(horizontal | vertical));

    const QImage img = grabImage(&panel);
    const QRect cr = panel.captionRect();
    const QRect text = boundsOf(img, cr, isDark);
    QVERIFY(!text.isNull());
    // Nothing dark outside the caption rectangle's interior but the bevels' own pixels.
    QCOMPARE(boundsOf(img, panel.rect().adjusted(5, 5, -5, -5), isDark), text);

    // The corners of a QRect are inclusive, hence the - 1. Multiplying before dividing makes
    // neighbouring cells meet without overlap: for a left of 7 and a width of 166, column 0 covers
    // 7 to 61 and column 1 starts at 62. The last cell ends exactly at the right or bottom edge of
    // the caption rectangle.
    const QRect cell(QPoint(cr.left() + column * cr.width() / 3, cr.top() + row * cr.height() / 3),
                     QPoint(cr.left() + (column + 1) * cr.width() / 3 - 1,
                            cr.top() + (row + 1) * cr.height() / 3 - 1));
    QVERIFY2(cell.contains(text), qPrintable(QStringLiteral("text at %1,%2 %3x%4, cell %5,%6 %7x%8")
                                                 .arg(text.x()).arg(text.y()).arg(text.width())
                                                 .arg(text.height()).arg(cell.x()).arg(cell.y())
                                                 .arg(cell.width()).arg(cell.height())));
    // And it hugs the side it is aligned to.
    if (column == 0)
        QVERIFY(text.left() - cr.left() <= 2);
    // Glyphs may carry a little blank space beside their ink, so the text may touch its side or
    // stop a few pixels short.
    if (column == 2)
        QVERIFY(cr.right() - text.right() <= 3);
    if (column == 1)
        QVERIFY(qAbs(text.center().x() - cr.center().x()) <= 2);
    // A line of text begins at the font's ascent, above the top of a capital, so top-aligned ink
    // may start up to ascent minus capital height lower. At the bottom, the descent below the
    // baseline stays blank in the same way. One pixel is allowed for rounding.
    const QFontMetrics fm(panel.font());
    if (row == 0)
        QVERIFY(text.top() - cr.top() <= fm.ascent() - fm.capHeight() + 1);
    if (row == 2)
        QVERIFY(cr.bottom() - text.bottom() <= fm.descent() + 1);
}

void TestControls3D::panelWordWrap()
{
    // The same caption goes into a narrow and a wide panel, so that the width alone decides
    // whether it wraps.
    const QString caption = QStringLiteral("one two three four five six");
    Panel3D narrow;
    narrow.resize(70, 120);
    narrow.setAlignment(Qt::AlignLeft | Qt::AlignTop);
    narrow.setCaption(caption);
    Panel3D wide;
    wide.resize(400, 120);
    wide.setAlignment(Qt::AlignLeft | Qt::AlignTop);
    wide.setCaption(caption);

    const QFontMetrics fm(narrow.font());
    const QRect wideText = boundsOf(grabImage(&wide), wide.captionRect(), isDark);
    QVERIFY(!wideText.isNull());
    // Ink no higher than the font's height means that the wide panel kept the caption on one line.
    QVERIFY(wideText.height() <= fm.height());

    const QImage img = grabImage(&narrow);
    // The search covers everything inside the default one-pixel bevel, not just the caption
    // rectangle, so that text spilling out of that rectangle is found and fails the containment
    // check below.
    const QRect narrowText = boundsOf(img, narrow.rect().adjusted(1, 1, -1, -1), isDark);
    QVERIFY(!narrowText.isNull());
    // Two lines cannot be higher than twice the line spacing, so this holds only from three lines
    // on.
    QVERIFY2(narrowText.height() > 2 * fm.lineSpacing(), qPrintable(QString::number(narrowText.height())));
    QVERIFY(narrow.captionRect().contains(narrowText));
    // Broken between words, not within them: no line is wider than its widest word allows.
    QVERIFY(narrowText.width() <= fm.horizontalAdvance(QStringLiteral("three four")));
}

void TestControls3D::panelBlankCaptionDrawsNothing_data()
{
    QTest::addColumn<Shading>("shading");
    QTest::newRow("plain") << Shading::Plain;
    QTest::newRow("raised heavy") << Shading::RaisedHeavy;
    QTest::newRow("inset heavy") << Shading::InsetHeavy;
}

void TestControls3D::panelBlankCaptionDrawsNothing()
{
    QFETCH(Shading, shading);
    Panel3D empty, blank;
    for (Panel3D *p : {&empty, &blank}) {
        p->resize(60, 30);
        p->setShading(shading);
    }
    blank.setCaption(QStringLiteral(" "));
    // The whole images are compared, with a panel that never got a caption as the reference, so a
    // stray highlight or shadow pixel would show up too.
    QCOMPARE(grabImage(&blank), grabImage(&empty));
}

void TestControls3D::panelShading_data()
{
    QTest::addColumn<Shading>("shading");
    // How far the highlight and the shadow reach past the caption on each side (left, top, right,
    // bottom); 0 where they do not show.
    QTest::addColumn<QList<int>>("highlightReach");
    QTest::addColumn<QList<int>>("shadowReach");

    // Plain expects empty lists, not zeros: reach() returns an empty list when a colour does not
    // occur at all, which is stricter than a reach of 0.
    QTest::newRow("plain") << Shading::Plain << QList<int>{} << QList<int>{};
    QTest::newRow("raised light") << Shading::RaisedLight << QList<int>{1, 1, 0, 0} << QList<int>{0, 0, 1, 1};
    // Heavy differs from light in the shadow alone, which reaches 2 pixels instead of 1; the
    // highlight stays at 1. The inset rows mirror this, with highlight and shadow on opposite
    // sides.
    QTest::newRow("raised heavy") << Shading::RaisedHeavy << QList<int>{1, 1, 0, 0} << QList<int>{0, 0, 2, 2};
    QTest::newRow("inset light") << Shading::InsetLight << QList<int>{0, 0, 1, 1} << QList<int>{1, 1, 0, 0};
    QTest::newRow("inset heavy") << Shading::InsetHeavy << QList<int>{0, 0, 1, 1} << QList<int>{2, 2, 0, 0};
}

void TestControls3D::panelShading()
{
    QFETCH(Shading, shading);
    QFETCH(QList<int>, highlightReach);
    QFETCH(QList<int>, shadowReach);

    Panel3D panel;
    panel.resize(120, 50);
    // The bevel is drawn in the same white and dark grey as highlight and shadow, so it has to go,
    // or the bounding boxes would span the whole panel.
    panel.setBevelOuter(Bevel::None);
    panel.setFont(scalableFont(20));
    panel.setShading(shading);
    // The outer strokes of the two H run the full height of the text, so a copy displaced by a
    // pixel or two sticks out at the sides as well as at top and bottom.
    panel.setCaption(QStringLiteral("HIH"));
    QCOMPARE(panel.shading(), shading);

    const QImage img = grabImage(&panel);
    const QRect area = panel.rect();
    const QRect text = boundsOf(img, area, black);
    const QRect light = boundsOf(img, area, white);
    const QRect shadow = boundsOf(img, area, darkGrey);
    QVERIFY(!text.isNull());

    // Each entry says how far a colour sticks out beyond the black text, and is negative where it
    // ends inside the text's box. A shadow whose box ends 2 pixels further right and lower than
    // the text gives 2 for right and bottom.
    auto reach = [&text](const QRect &r) {
        if (r.isNull())
            return QList<int>{};
        return QList<int>{text.left() - r.left(), text.top() - r.top(), r.right() - text.right(),
                          r.bottom() - text.bottom()};
    };
    // On the side away from its displacement a copy starts inside the text or is covered by it,
    // and by how much depends on the glyphs. Everything from 0 down therefore counts as "does not
    // show".
    auto clampToZero = [](QList<int> l) {
        for (int &v : l)
            v = qMax(0, v);
        return l;
    };
    QCOMPARE(clampToZero(reach(light)), highlightReach);
    QCOMPARE(clampToZero(reach(shadow)), shadowReach);
}

void TestControls3D::panelCaptionColourAndFont()
{
    Panel3D small, big;
    for (Panel3D *p : {&small, &big}) {
        p->resize(200, 60);
        p->setCaption(QStringLiteral("Hello"));
    }
    small.setFont(scalableFont(10));
    big.setFont(scalableFont(24));
    QPalette pal = big.palette();
    // The caption colour is taken from the WindowText role. Finding blue and, further down, no
    // black at all shows that the palette colour replaces the default one.
    pal.setColor(QPalette::WindowText, QColor(0, 0, 255));
    big.setPalette(pal);

    const QRect smallText = boundsOf(grabImage(&small), small.rect(), black);
    const QImage bigImg = grabImage(&big);
    const QRect bigText = boundsOf(bigImg, big.rect(), qRgb(0, 0, 255));
    QVERIFY(!smallText.isNull());
    QVERIFY(!bigText.isNull());
    QVERIFY(boundsOf(bigImg, big.rect(), black).isNull());
    // The font sizes are 10 and 24 pixels, a ratio of 2.4; asking for more than 1.5 leaves room
    // for the rounding of glyph shapes at small sizes.
    QVERIFY(bigText.height() > smallText.height() * 3 / 2);
    QVERIFY(bigText.width() > smallText.width() * 3 / 2);
}

void TestControls3D::panelSetters()
{
    Panel3D panel;
    // Other tests rely on these defaults without setting them, such as panelBevelCorners() and
    // panelWordWrap(), so a changed default shows up there too.
    QCOMPARE(panel.bevelOuter(), Bevel::Raised);
    QCOMPARE(panel.bevelInner(), Bevel::None);
    QCOMPARE(panel.bevelWidth(), 1);
    QCOMPARE(panel.alignment(), Qt::Alignment(Qt::AlignCenter));
    QCOMPARE(panel.shading(), Shading::Plain);

    panel.setBevelOuter(Bevel::Inset);
    panel.setBevelInner(Bevel::Raised);
    panel.setBevelWidth(4);
    panel.setAlignment(Qt::AlignRight | Qt::AlignBottom);
    panel.setShading(Shading::InsetLight);
    QCOMPARE(panel.bevelOuter(), Bevel::Inset);
    QCOMPARE(panel.bevelInner(), Bevel::Raised);
    QCOMPARE(panel.bevelWidth(), 4);
    QCOMPARE(panel.alignment(), Qt::AlignRight | Qt::AlignBottom);
    QCOMPARE(panel.shading(), Shading::InsetLight);

    // A negative width is accepted and stored as 0, so drawing and captionRect() do not have to
    // deal with one.
    panel.setBevelWidth(-3);
    QCOMPARE(panel.bevelWidth(), 0);

    // The caption is a property too.
    panel.resize(60, 30);
    panel.show();
    QVERIFY(QTest::qWaitForWindowExposed(&panel));
    QSignalSpy changed(&panel, &Panel3D::captionChanged);
    // Changing a bevel must not announce a caption change, so the spy has to stay empty until the
    // caption itself is set.
    panel.setBevelOuter(Bevel::Raised);
    QCOMPARE(changed.count(), 0);
    QCOMPARE(panel.property("caption").toString(), QString());
    // Setting the caption by property name has to end up in the same place as setCaption(): the
    // getter returns the new text and the signal is emitted once.
    panel.setProperty("caption", QStringLiteral("via property"));
    QCOMPARE(panel.caption(), QStringLiteral("via property"));
    QCOMPARE(changed.count(), 1);
}

namespace {
// Counts the paint events a widget receives.
class PaintCounter : public QObject {
public:
    int paints = 0;
    bool eventFilter(QObject *, QEvent *e) override
    {
        if (e->type() == QEvent::Paint)
            ++paints;
        // Returning false lets the event go on to the widget, so it still paints while being
        // counted.
        return false;
    }
};
} // namespace

void TestControls3D::settersRepaint_data()
{
    // The number selects a case in the switch of settersRepaint(). The values 0 to 5 act on the
    // panel and 6 and 7 on the button; the choice of the watched widget there depends on that
    // split.
    QTest::addColumn<int>("change");
    QTest::newRow("panel caption") << 0;
    QTest::newRow("panel outer bevel") << 1;
    QTest::newRow("panel inner bevel") << 2;
    QTest::newRow("panel bevel width") << 3;
    QTest::newRow("panel alignment") << 4;
    QTest::newRow("panel shading") << 5;
    QTest::newRow("button bevel width") << 6;
    QTest::newRow("button picture") << 7;
}

void TestControls3D::settersRepaint()
{
    QFETCH(int, change);
    QWidget window;
    window.resize(200, 100);
    auto *panel = new Panel3D(&window);
    panel->setGeometry(0, 0, 100, 50);
    auto *button = new Button3D(&window);
    button->setGeometry(100, 0, 80, 30);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    // Lets the paints caused by showing the window finish before counting starts; otherwise a late
    // first paint could pass for the effect of the setter.
    QTest::qWait(20);

    PaintCounter counter;
    QWidget *changed = change < 6 ? static_cast<QWidget *>(panel) : button;
    changed->installEventFilter(&counter);
    switch (change) {
    // Each case sets a value that differs from the default, because a setter may rightly do
    // nothing when the value is unchanged.
    case 0: panel->setCaption(QStringLiteral("New")); break;
    case 1: panel->setBevelOuter(Bevel::Inset); break;
    case 2: panel->setBevelInner(Bevel::Raised); break;
    case 3: panel->setBevelWidth(3); break;
    case 4: panel->setAlignment(Qt::AlignRight | Qt::AlignBottom); break;
    case 5: panel->setShading(Shading::RaisedHeavy); break;
    case 6: button->setBevelWidth(4); break;
    case 7: button->setPicture(redSquare(8)); break;
    }
    // A repaint is normally only scheduled by the setter and delivered from the event loop, so the
    // count is polled while events are processed.
    QTRY_VERIFY(counter.paints > 0);
}

void TestControls3D::panelCaptionChanged()
{
    Panel3D panel;
    QSignalSpy spy(&panel, &Panel3D::captionChanged);
    panel.setCaption(QStringLiteral("First"));
    panel.setCaption(QStringLiteral("First")); // unchanged: no signal
    panel.setCaption(QStringLiteral("Second"));
    // Three calls but two signals: one for the first text, none for its repetition, one for the
    // second. Each signal carries the new caption as its argument.
    QCOMPARE(spy.count(), 2);
    QCOMPARE(spy.at(0).at(0).toString(), QStringLiteral("First"));
    QCOMPARE(spy.at(1).at(0).toString(), QStringLiteral("Second"));
    QCOMPARE(panel.caption(), QStringLiteral("Second"));
}

// --- Button3D ------------------------------------------------------------------------------------

void TestControls3D::buttonReleased_data()
{
    QTest::addColumn<int>("width");
    QTest::newRow("bevel 1") << 1;
    QTest::newRow("bevel 2") << 2;
    QTest::newRow("bevel 3") << 3;
}

void TestControls3D::buttonReleased()
{
    QFETCH(int, width);
    Button3D button;
    button.resize(70, 30);
    button.setBevelWidth(width);
    // The setter must take the width as given. All offsets below are derived from it, on top of
    // the one pixel of black frame.
    QCOMPARE(button.bevelWidth(), width);
    const QImage img = grabImage(&button);
    const int midX = 35, midY = 15;

    // The black frame, its corners cut.
    QCOMPARE(img.pixel(0, midY), black);
    QCOMPARE(img.pixel(midX, 0), black);
    QCOMPARE(img.pixel(69, midY), black);
    QCOMPARE(img.pixel(midX, 29), black);
    // Only "not black" is asked of a cut corner, since the colour showing there is not part of
    // what this test fixes.
    QVERIFY(img.pixel(0, 0) != black);
    QVERIFY(img.pixel(69, 29) != black);
    // The raised bevel.
    for (int i = 1; i <= width; ++i) {
        // Column 0 is the frame, so the bevel takes columns 1 to width on the left and 69 - width
        // to 68 on the right. At width 3 that is 1 to 3 and 66 to 68, with the face from 4 to 65.
        QCOMPARE(img.pixel(i, midY), white);
        QCOMPARE(img.pixel(midX, i), white);
        QCOMPARE(img.pixel(69 - i, midY), darkGrey);
        QCOMPARE(img.pixel(midX, 29 - i), darkGrey);
    }
    // Then the face, in the palette's Button colour.
    QCOMPARE(img.pixel(width + 1, midY), lightGrey);
    QCOMPARE(img.pixel(68 - width, midY), lightGrey);
    QCOMPARE(img.pixel(midX, midY), lightGrey);
}

void TestControls3D::buttonPressed_data()
{
    // The pressed look is checked for the same widths because it must not depend on them: one dark
    // line at the top and left, with the face directly behind it, whatever the bevel width.
    buttonReleased_data();
}

void TestControls3D::buttonPressed()
{
    QFETCH(int, width);
    Button3D button;
    button.resize(70, 30);
    button.setBevelWidth(width);
    // Sets the pressed state directly, without a mouse event, so the look is tested apart from the
    // click handling.
    button.setDown(true);
    const QImage img = grabImage(&button);
    const int midX = 35, midY = 15;

    QCOMPARE(img.pixel(0, midY), black);
    QCOMPARE(img.pixel(69, midY), black);
    // Dark grey along the top and left edges only; no highlight, no shadow bottom right.
    QCOMPARE(img.pixel(1, midY), darkGrey);
    QCOMPARE(img.pixel(midX, 1), darkGrey);
    QCOMPARE(img.pixel(2, midY), lightGrey);
    QCOMPARE(img.pixel(midX, 2), lightGrey);
    QCOMPARE(img.pixel(68, midY), lightGrey);
    QCOMPARE(img.pixel(midX, 28), lightGrey);
    // The outermost ring is left out because its cut corners are not the button's to colour and
    // might be white.
    QVERIFY(boundsOf(img, img.rect().adjusted(1, 1, -1, -1), white).isNull());
}

void TestControls3D::buttonPressedShiftsCaption()
{
    Button3D button;
    button.resize(80, 30);
    button.setFont(crispFont());
    button.setText(QStringLiteral("OK"));
    // Four pixels in lies past the frame and the bevel, so whatever is black in there belongs to
    // the caption.
    const QRect face = button.rect().adjusted(4, 4, -4, -4);

    const QRect up = boundsOf(grabImage(&button), face, black);
    button.setDown(true);
    const QRect down = boundsOf(grabImage(&button), face, black);
    QVERIFY(!up.isNull());
    // Equal boxes after the shift mean that the caption moved by one pixel right and down without
    // being clipped or laid out anew.
    QCOMPARE(down, up.translated(1, 1));
    // The caption is centred on the face.
    QVERIFY(qAbs(up.center().x() - button.rect().center().x()) <= 1);
    QVERIFY(qAbs(up.center().y() - button.rect().center().y()) <= 2);
}

void TestControls3D::buttonDefaultFrame()
{
    Button3D button;
    button.resize(70, 30);
    button.setBevelWidth(2);
    button.setDefault(true);
    QVERIFY(button.isDefault());
    const QImage img = grabImage(&button);
    QCOMPARE(img.pixel(0, 15), black);
    // A default button has a second black ring, which pushes the bevel and the face one pixel
    // inwards: white at columns 2 and 3 and face at 4, where an ordinary button with bevel 2 has
    // white at 1 and 2 and face at 3.
    QCOMPARE(img.pixel(1, 15), black);
    QCOMPARE(img.pixel(68, 15), black);
    QCOMPARE(img.pixel(35, 1), black);
    QCOMPARE(img.pixel(35, 28), black);
    QCOMPARE(img.pixel(2, 15), white);
    QCOMPARE(img.pixel(3, 15), white);
    QCOMPARE(img.pixel(67, 15), darkGrey);
    QCOMPARE(img.pixel(4, 15), lightGrey);

    button.setDefault(false);
    // Taking the default state away must bring the bevel back to column 1, which shows that the
    // second ring is drawn from the current state.
    QCOMPARE(grabImage(&button).pixel(1, 15), white);
}

void TestControls3D::buttonPicture()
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
    // An even-sized picture has no middle pixel: 10 pixels in 60 cover columns 25 to 34, whose
    // centre QRect rounds to 29. Hence the tolerance of one.
    QVERIFY(qAbs(picture.center().x() - 30) <= 1);
    QVERIFY(qAbs(picture.center().y() - 20) <= 1);
    QCOMPARE(img.pixel(30, 20), red);
    // No caption: nothing black inside the frame.
    QVERIFY(boundsOf(img, img.rect().adjusted(1, 1, -1, -1), black).isNull());
}

void TestControls3D::buttonPicturePressed()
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
    // The button is released again first, so that the one-pixel shift does not enter the
    // comparison. Of the 100 pixel square, only the part inside the frame (1) and the default
    // bevel (2) may show: 54 x 34 pixels, starting at (3,3).
    button.setPicture(redSquare(100));
    const QImage img = grabImage(&button);
    QCOMPARE(boundsOf(img, img.rect(), red), button.rect().adjusted(3, 3, -3, -3));
    QCOMPARE(img.pixel(1, 20), white);
    QCOMPARE(img.pixel(58, 20), darkGrey);
}

void TestControls3D::buttonDisabledEmbossed()
{
    Button3D button;
    button.resize(80, 30);
    button.setFont(crispFont());
    button.setText(QStringLiteral("Off"));
    button.setEnabled(false);
    const QImage img = grabImage(&button);
    const QRect face = button.rect().adjusted(3, 3, -3, -3);
    // No black on the face means that the normal caption is not drawn underneath the embossed one.
    QVERIFY(boundsOf(img, face, black).isNull());
    const QRect grey = boundsOf(img, face, darkGrey);
    const QRect light = boundsOf(img, face, white);
    QVERIFY(!grey.isNull());
    QVERIFY(!light.isNull());
    // The white copy sits one pixel right of and below the grey text. Only the bottom right
    // corners are compared, because the grey text covers part of the white copy on the other
    // sides.
    QCOMPARE(light.bottomRight(), grey.bottomRight() + QPoint(1, 1));
    // The bevel is drawn as for an enabled button.
    QCOMPARE(img.pixel(1, 15), white);
    QCOMPARE(img.pixel(78, 15), darkGrey);
}

void TestControls3D::buttonFocusRect()
{
    QWidget window;
    window.resize(200, 100);
    // The second button is there to hold the focus during the first grab, so that focus is the
    // only thing that differs between the two images.
    auto *other = new QPushButton(QStringLiteral("Other"), &window);
    other->move(100, 10);
    auto *button = new Button3D(&window);
    button->setGeometry(10, 10, 80, 30);
    button->setFont(crispFont());
    button->setText(QStringLiteral("Go"));
    window.show();
    // Waiting for the window to be active, not merely exposed, is needed because hasFocus()
    // becomes true only in the active window.
    QVERIFY(QTest::qWaitForWindowActive(&window));

    other->setFocus();
    QTRY_VERIFY(other->hasFocus());
    const QImage without = grabImage(button);
    button->setFocus();
    QTRY_VERIFY(button->hasFocus());
    const QImage with = grabImage(button);

    const QRect face = button->rect().adjusted(3, 3, -3, -3);
    const QRect text = boundsOf(without, face, black);
    // Collects the bounding box of all pixels that differ between the two grabs. With everything
    // else equal, that is the extent of the focus rectangle.
    QRect changed;
    for (int y = 0; y < with.height(); ++y)
        for (int x = 0; x < with.width(); ++x)
            if (with.pixel(x, y) != without.pixel(x, y))
                changed |= QRect(x, y, 1, 1);
    QVERIFY(!changed.isNull());
    // A dotted rectangle around the caption, on the face.
    QVERIFY(face.contains(changed));
    // The rectangle must leave at least one clear pixel around the caption, yet be less than 10
    // pixels wider than it. That rules out one drawn around the whole face, which is 74 pixels
    // wide.
    QVERIFY(changed.contains(text.adjusted(-1, -1, 1, 1)));
    QVERIFY(changed.width() < text.width() + 10);
    int dots = 0, gaps = 0;
    // Walks along the top edge of the rectangle counting black and other pixels. A one-on, one-off
    // pattern 21 pixels long gives 11 and 10, so the counts differ by one at most; a solid line
    // would leave no gaps at all.
    for (int x = changed.left(); x <= changed.right(); ++x)
        (with.pixel(x, changed.top()) == black ? dots : gaps)++;
    QVERIFY(dots > 0 && gaps > 0 && qAbs(dots - gaps) <= 1);
}

void TestControls3D::buttonFocusRectAroundPicture()
{
    QWidget window;
    window.resize(200, 100);
    auto *other = new QPushButton(QStringLiteral("Other"), &window);
    other->move(100, 10);
    auto *button = new Button3D(&window);
    button->setGeometry(10, 10, 60, 40);
    button->setPicture(redSquare(12));
    window.show();
    QVERIFY(QTest::qWaitForWindowActive(&window));

    other->setFocus();
    QTRY_VERIFY(other->hasFocus());
    const QImage without = grabImage(button);
    button->setFocus();
    QTRY_VERIFY(button->hasFocus());
    const QImage with = grabImage(button);

    const QRect picture = boundsOf(without, button->rect(), red);
    // The picture's red pixels must be the same with and without focus, so the rectangle may not
    // be drawn across it.
    QCOMPARE(boundsOf(with, button->rect(), red), picture);
    QRect changed;
    for (int y = 0; y < with.height(); ++y)
        for (int x = 0; x < with.width(); ++x)
            if (with.pixel(x, y) != without.pixel(x, y))
                changed |= QRect(x, y, 1, 1);
    QVERIFY(!changed.isNull());
    QVERIFY(changed.contains(picture.adjusted(-1, -1, 1, 1)));
    QVERIFY(button->rect().adjusted(3, 3, -3, -3).contains(changed));
}

void TestControls3D::buttonClicks()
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
    // The bottom right corner pixel is cut out of the black frame, but it still belongs to the
    // widget and has to take the click.
    QTest::mouseClick(&button, Qt::LeftButton, {}, QPoint(79, 29));
    QCOMPARE(clicked.count(), 3);

    // The key goes straight to the button as a press and a release, which for a push button makes
    // one click.
    QTest::keyClick(&button, Qt::Key_Space);
    QCOMPARE(clicked.count(), 4);

    // Held down it reads as pressed, and draws so.
    QTest::mousePress(&button, Qt::LeftButton, {}, QPoint(40, 15));
    QVERIFY(button.isDown());
    QCOMPARE(grabImage(&button).pixel(1, 15), darkGrey);
    // Releasing inside the button completes the click, which brings the count to five; a press
    // alone must not add to it.
    QTest::mouseRelease(&button, Qt::LeftButton, {}, QPoint(40, 15));
    QVERIFY(!button.isDown());
    QCOMPARE(grabImage(&button).pixel(1, 15), white);
    QCOMPARE(clicked.count(), 5);

    button.setEnabled(false);
    QTest::mouseClick(&button, Qt::LeftButton, {}, QPoint(40, 15));
    // A disabled button ignores the click, so the count stays where the release left it.
    QCOMPARE(clicked.count(), 5);
}

void TestControls3D::buttonSizeHint()
{
    Button3D button;
    button.setText(QStringLiteral("Cancel"));
    const QFontMetrics fm(button.font());
    const QSize hint = button.sizeHint();
    // The hint has to leave more than 2 + bevel width pixels on each side of the text, which is 8
    // in all at the default width of 2.
    QVERIFY(hint.width() > fm.horizontalAdvance(QStringLiteral("Cancel")) + 2 * (2 + button.bevelWidth()));
    QVERIFY(hint.height() > fm.height() + 2 * (2 + button.bevelWidth()));

    button.setBevelWidth(5);
    // Each extra pixel of bevel adds two to the hint, one per side. Going from 2 to 5 adds 6 both
    // ways, so this line depends on the default width being 2.
    QCOMPARE(button.sizeHint(), hint + QSize(6, 6));

    Button3D picture;
    picture.setPicture(redSquare(32));
    // A picture needs at least its own size plus frame and bevel on both sides: 32 + 2 * (1 + 2) =
    // 38.
    QVERIFY(picture.sizeHint().width() >= 32 + 2 * (1 + picture.bevelWidth()));
    QVERIFY(picture.sizeHint().height() >= 32 + 2 * (1 + picture.bevelWidth()));
}

// --- Accessibility -------------------------------------------------------------------------------

void TestControls3D::panelReadsAsCaption_data()
{
    QTest::addColumn<QString>("caption");
    QTest::addColumn<QString>("name");

    QTest::newRow("plain") << QStringLiteral("Total cost") << QStringLiteral("Total cost");
    QTest::newRow("padded, kept as is") << QStringLiteral(" 42 files ") << QStringLiteral(" 42 files ");
    // A panel's caption has no mnemonics, so the ampersand is ordinary text here. Button3D drops
    // it from its name, as buttonAccessibleName() checks.
    QTest::newRow("ampersand kept") << QStringLiteral("Tom & Jerry") << QStringLiteral("Tom & Jerry");
    QTest::newRow("two lines") << QStringLiteral("one\ntwo") << QStringLiteral("one\ntwo");
    QTest::newRow("empty") << QString() << QString();
    // A caption made up of white space alone reads as no name at all, while blanks around real
    // text are kept.
    QTest::newRow("one space") << QStringLiteral(" ") << QString();
    QTest::newRow("blanks") << QStringLiteral("  \t ") << QString();
}

void TestControls3D::panelReadsAsCaption()
{
    QFETCH(QString, caption);
    QFETCH(QString, name);

    Panel3D panel;
    panel.setCaption(caption);
    // The interface belongs to Qt's accessibility cache and goes away with the panel, so the tests
    // never delete it.
    QAccessibleInterface *iface = QAccessible::queryAccessibleInterface(&panel);
    QVERIFY(iface);
    QVERIFY(iface->isValid());
    QCOMPARE(iface->object(), &panel);
    QCOMPARE(iface->text(QAccessible::Name), name);
    QCOMPARE(iface->role(), QAccessible::StaticText);
    QCOMPARE(iface->childCount(), 0);
}

void TestControls3D::panelNameFollowsSetCaption()
{
    Panel3D panel;
    panel.setCaption(QStringLiteral("Before"));
    QAccessibleInterface *iface = QAccessible::queryAccessibleInterface(&panel);
    QCOMPARE(iface->text(QAccessible::Name), QStringLiteral("Before"));
    panel.setCaption(QStringLiteral("After"));
    // The same (cached) interface reads the new caption.
    QCOMPARE(QAccessible::queryAccessibleInterface(&panel), iface);
    QCOMPARE(iface->text(QAccessible::Name), QStringLiteral("After"));
}

void TestControls3D::panelNotifiesNameChange()
{
    // Qt hands accessibility events on only while an assistive technology listens: the offscreen
    // platform has none. Run this under xcb with QT_LINUX_ACCESSIBILITY_ALWAYS_ON=1 (and an AT-SPI
    // bus) to see the events.
    if (QGuiApplication::platformName() != QLatin1String("offscreen"))
        (void)QTest::qWaitFor([] { return QAccessible::isActive(); }, 3000); // the bridge connects late
    if (!QAccessible::isActive())
        QSKIP("accessibility is not active on this platform: no events to watch");
    Panel3D panel;
    // Events from the panel's construction are thrown away first, so that the counts below come
    // from setCaption() alone.
    clearEvents();
    panel.setCaption(QStringLiteral("Ready"));
    auto nameChanges = [&panel] {
        int n = 0;
        // Other events may be recorded as well, so only name changes of this very panel are
        // counted.
        for (const QAccessibleEvent *e : std::as_const(recordedEvents()))
            if (e->object() == &panel && e->type() == QAccessible::NameChanged)
                ++n;
        return n;
    };
    QCOMPARE(nameChanges(), 1);
    panel.setCaption(QStringLiteral("Ready")); // unchanged: nothing to tell
    QCOMPARE(nameChanges(), 1);
    panel.setCaption(QStringLiteral("Busy"));
    QCOMPARE(nameChanges(), 2);
}

void TestControls3D::panelWithChildren()
{
    Panel3D panel;
    panel.setCaption(QStringLiteral("Options"));
    panel.resize(200, 100);
    QAccessibleInterface *iface = QAccessible::queryAccessibleInterface(&panel);
    // The role is asked for once before and once after a child is added, through the same
    // interface pointer. It must therefore follow the panel's current children instead of being
    // fixed when the interface is created.
    QCOMPARE(iface->role(), QAccessible::StaticText);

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
    // The link has to work both ways: the child names this same interface as its parent, and the
    // parent finds the child at index 0.
    QCOMPARE(child->parent(), iface);
    QCOMPARE(iface->indexOfChild(child), 0);

    // A panel inside a panel: reachable, and read through its own caption.
    auto *inner = new Panel3D(&panel);
    inner->setCaption(QStringLiteral("Status"));
    inner->setGeometry(100, 10, 80, 30);
    // A child added to a parent that is already visible stays hidden until it is shown itself.
    inner->show();
    QCOMPARE(iface->childCount(), 2);
    QAccessibleInterface *innerIface = iface->child(1);
    QCOMPARE(innerIface->object(), inner);
    QCOMPARE(innerIface->text(QAccessible::Name), QStringLiteral("Status"));
    // The inner panel has no children of its own, so it reads as plain text although it sits
    // inside a group.
    QCOMPARE(innerIface->role(), QAccessible::StaticText);
}

void TestControls3D::panelExplicitAccessibleName()
{
    Panel3D panel;
    panel.setCaption(QStringLiteral("12:30"));
    // A name set explicitly wins over the caption, which suits a panel whose caption is only a
    // changing value.
    panel.setAccessibleName(QStringLiteral("Clock"));
    QCOMPARE(QAccessible::queryAccessibleInterface(&panel)->text(QAccessible::Name), QStringLiteral("Clock"));
}

void TestControls3D::labelUntouched()
{
    QLabel label(QStringLiteral("Plain label"));
    QAccessibleInterface *iface = QAccessible::queryAccessibleInterface(&label);
    // A plain QLabel must keep the name and role it gets from Qt after installAccessibility() has
    // run for the panels.
    QCOMPARE(iface->text(QAccessible::Name), QStringLiteral("Plain label"));
    QCOMPARE(iface->role(), QAccessible::StaticText);
}

void TestControls3D::buttonAccessibleName()
{
    Button3D button;
    button.setText(QStringLiteral("&Save"));
    QAccessibleInterface *iface = QAccessible::queryAccessibleInterface(&button);
    QVERIFY(iface);
    QCOMPARE(iface->role(), QAccessible::Button);
    QCOMPARE(iface->text(QAccessible::Name), QStringLiteral("Save"));
    // The interface queried before the change is used again, so the name must be read from the
    // button each time. The ampersand is dropped wherever it stands in the text.
    button.setText(QStringLiteral("Save &As"));
    QCOMPARE(iface->text(QAccessible::Name), QStringLiteral("Save As"));
}

void TestControls3D::pictureButtonKeepsWindowName()
{
    Button3D button;
    button.setAccessibleName(QStringLiteral("Open folder"));
    button.setPicture(redSquare(16));
    QAccessibleInterface *iface = QAccessible::queryAccessibleInterface(&button);
    QCOMPARE(iface->text(QAccessible::Name), QStringLiteral("Open folder"));
    // A new picture, bevel width or text must leave a name set from outside alone, both on the
    // widget and in what the interface reports.
    button.setPicture(redSquare(20));
    button.setBevelWidth(3);
    button.setText(QStringLiteral("Caption"));
    QCOMPARE(button.accessibleName(), QStringLiteral("Open folder"));
    QCOMPARE(iface->text(QAccessible::Name), QStringLiteral("Open folder"));
}

void TestControls3D::buttonAccessiblePress()
{
    Button3D button;
    button.setText(QStringLiteral("Go"));
    QSignalSpy clicked(&button, &QAbstractButton::clicked);
    QAccessibleActionInterface *actions = QAccessible::queryAccessibleInterface(&button)->actionInterface();
    QVERIFY(actions);
    QVERIFY(actions->actionNames().contains(QAccessibleActionInterface::pressAction()));
    actions->doAction(QAccessibleActionInterface::pressAction());
    // An accessible press may be carried out as a timed press and release, so the click can arrive
    // after doAction() has returned and is waited for.
    QTRY_COMPARE(clicked.count(), 1);
}

// --- For the eye ---------------------------------------------------------------------------------

void TestControls3D::gallery()
{
    if (qEnvironmentVariableIsEmpty("KESTROVA_SAVE_GRABS"))
        QSKIP("set KESTROVA_SAVE_GRABS=1 to write /tmp/kestrova_controls3d.png");

    QWidget window;
    window.resize(470, 250);
    // Creates a panel as a child of the window, which deletes it at the end of the test; the
    // returned pointer is only needed where something is placed inside the panel.
    auto panel = [&window](int x, int y, int w, int h, Bevel outer, Bevel inner, int width,
                           Qt::Alignment align, Shading shading, const QString &caption) {
        auto *p = new Panel3D(&window);
        p->setGeometry(x, y, w, h);
        p->setBevelOuter(outer);
        p->setBevelInner(inner);
        p->setBevelWidth(width);
        p->setAlignment(align);
        p->setShading(shading);
        p->setCaption(caption);
        return p;
    };
    // This panel fills the window as a backdrop. It has to be created first, because later
    // siblings are stacked above earlier ones.
    panel(0, 0, 470, 250, Bevel::Raised, Bevel::None, 2, Qt::AlignLeft | Qt::AlignTop, Shading::Plain, " ");
    panel(10, 10, 140, 50, Bevel::Raised, Bevel::None, 1, Qt::AlignCenter, Shading::Plain, "Raised 1");
    panel(160, 10, 140, 50, Bevel::Inset, Bevel::None, 2, Qt::AlignLeft | Qt::AlignTop, Shading::Plain,
          "Inset 2, top left");
    panel(310, 10, 150, 50, Bevel::Raised, Bevel::Inset, 3, Qt::AlignRight | Qt::AlignBottom,
          Shading::Plain, "Raised+inset 3");
    panel(10, 70, 140, 50, Bevel::Raised, Bevel::None, 2, Qt::AlignCenter, Shading::RaisedLight,
          "Raised light");
    panel(160, 70, 140, 50, Bevel::Raised, Bevel::None, 2, Qt::AlignCenter, Shading::RaisedHeavy,
          "Raised heavy");
    panel(310, 70, 150, 50, Bevel::Inset, Bevel::None, 2, Qt::AlignCenter, Shading::InsetHeavy,
          "Inset heavy");
    panel(10, 130, 140, 60, Bevel::Inset, Bevel::Raised, 1, Qt::AlignLeft | Qt::AlignVCenter,
          Shading::InsetLight, "A long caption wrapped at word boundaries");
    Panel3D *group = panel(160, 130, 300, 60, Bevel::Inset, Bevel::None, 1, Qt::AlignLeft | Qt::AlignTop,
                           Shading::Plain, "Group");

    auto button = [&window](QWidget *parent, int x, int y, const QString &text) {
        // A null parent stands for the window itself. Positions are relative to the parent: the
        // button at (60,20) in the group, which starts at (160,130), appears at (220,150) in the
        // window.
        auto *b = new Button3D(parent ? parent : &window);
        b->setGeometry(x, y, 80, 26);
        b->setText(text);
        return b;
    };
    button(group, 60, 20, "&Apply");
    Button3D *def = button(nullptr, 10, 205, "OK");
    def->setDefault(true);
    button(nullptr, 100, 205, "Pressed")->setDown(true);
    button(nullptr, 190, 205, "Disabled")->setEnabled(false);
    Button3D *focused = button(nullptr, 280, 205, "&Focus");
    QPixmap pm(16, 16);
    // A new pixmap has undefined contents, so it is cleared before the painter draws on only part
    // of it.
    pm.fill(Qt::transparent);
    {
        // The painter lives in its own block so that it has finished with the pixmap before
        // setPicture() takes it.
        QPainter p(&pm);
        p.fillRect(1, 3, 14, 11, QColor(255, 255, 0));
        p.setPen(Qt::black);
        // An outline drawn with a one-pixel pen covers one pixel more than the size given, so 13 x
        // 10 here frames the 14 x 11 area filled above.
        p.drawRect(1, 3, 13, 10);
        p.drawLine(1, 3, 5, 1);
        p.drawLine(5, 1, 8, 3);
    }
    Button3D *picture = button(nullptr, 370, 205, QString());
    picture->setPicture(pm);
    // This button has no text, so a screen reader would have nothing to read without an explicit
    // name.
    picture->setAccessibleName("Open");

    window.show();
    QVERIFY(QTest::qWaitForWindowActive(&window));
    focused->setFocus();
    // The grab has to wait for the focus, or the dotted rectangle would be missing from the saved
    // picture.
    QTRY_VERIFY(focused->hasFocus());
    const QImage img = window.grab().toImage();
    QVERIFY(img.save(QStringLiteral("/tmp/kestrova_controls3d.png")));
    // The default scaling does not smooth, so each pixel becomes a 2 x 2 block and single-pixel
    // lines stay sharp in the enlarged copy.
    QVERIFY(img.scaled(img.size() * 2).save(QStringLiteral("/tmp/kestrova_controls3d_x2.png")));
}

// Provides main() with a QApplication, which must exist before any widget or pixmap is created.
// The moc output is included after it because the test class is declared in a source file and not
// in a header.
QTEST_MAIN(TestControls3D)
#include "test_controls3d.moc"
