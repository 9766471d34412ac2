// SPDX-License-Identifier: GPL-3.0-or-later
// The 3-D panel: its bevels, its caption (rectangle, alignment, wrapping, shading, colour and font)
// read back pixel by pixel from a grab, and its properties and change notifications.

#include "platform/controls/accessibility.h"
#include "platform/controls/panel3d.h"
#include "platform/look/look.h"
#include "pixels.h"

#include <QAccessible>
#include <QApplication>
#include <QSignalSpy>
#include <QTest>

#include <functional>

using namespace platform;
using namespace pixels;
using Bevel = Panel3D::Bevel;
using Shading = Panel3D::Shading;
using Change = std::function<void(Panel3D &)>;

// These declarations let the two enums and the std::function be stored in a QVariant, which is how
// addColumn, the row values and QFETCH carry them. They stand at global scope, ahead of the first
// use, because the macro specialises a Qt template there.
Q_DECLARE_METATYPE(Panel3D::Bevel)
Q_DECLARE_METATYPE(Panel3D::Shading)
Q_DECLARE_METATYPE(Change)

namespace {

// The colours expected from the outside edge inwards, on each side, for a panel's bevels.
QList<QRgb> expectedEdge(Bevel outer, Bevel inner, int width, bool topOrLeft)
{
    // With the light from the top left, a raised bevel is white on its top and left sides, an
    // inset one on its bottom and right. The single equality covers all four cases: Inset on the
    // right gives false == false, so white. Bevel::None would be treated like Inset, so callers
    // must rule it out first.
    auto colourOf = [topOrLeft](Bevel b) {
        const bool lit = (b == Bevel::Raised) == topOrLeft;
        return lit ? white : darkGrey;
    };
    // For Raised outside, Inset inside and width 2, the top or left list is white, white, light
    // grey, dark grey, dark grey, light grey, light grey.
    QList<QRgb> edge;
    if (outer != Bevel::None)
        for (int i = 0; i < width; ++i)
            edge << colourOf(outer);
    // The gap is one pixel whatever the bevel width, and exists only between two bevels.
    if (outer != Bevel::None && inner != Bevel::None)
        edge << lightGrey; // the gap
    if (inner != Bevel::None)
        for (int i = 0; i < width; ++i)
            edge << colourOf(inner);
    // Two background pixels are listed, so that a bevel drawn wider than asked fails the
    // comparison too.
    edge << lightGrey << lightGrey; // then the background
    return edge;
}

} // namespace

// Qt Test runs the private slots in the order declared here and calls each one that has a _data
// partner once per row of that table. Each test builds its own panels, so apart from what
// initTestCase() sets on the application nothing carries over from one to the next.
class TestPanel3D : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void bevels_data();
    void bevels();
    void bevelCorners();
    void backgroundFollowsPalette();
    void captionRect_data();
    void captionRect();
    void alignment_data();
    void alignment();
    void wordWrap();
    void lowPanelKeepsDescenders();
    void blankCaptionDrawsNothing_data();
    void blankCaptionDrawsNothing();
    void shading_data();
    void shading();
    void captionColourAndFont();
    void setters();
    void settersRepaint_data();
    void settersRepaint();
    void captionChanged();
};

// Qt Test calls this once before the other slots, so every panel in the tests is created with the
// look already applied to the application.
void TestPanel3D::initTestCase()
{
    applyClassicLook(*qApp);
    installAccessibility();
}

void TestPanel3D::bevels_data()
{
    QTest::addColumn<Bevel>("outer");
    QTest::addColumn<Bevel>("inner");
    QTest::addColumn<int>("width");

    // Three widths by five combinations give fifteen rows. The width is in each row's name, so
    // that a failure tells which one broke.
    for (int w : {1, 2, 3}) {
        QTest::addRow("raised, width %d", w) << Bevel::Raised << Bevel::None << w;
        QTest::addRow("inset, width %d", w) << Bevel::Inset << Bevel::None << w;
        QTest::addRow("raised+inset, width %d", w) << Bevel::Raised << Bevel::Inset << w;
        QTest::addRow("inset+raised, width %d", w) << Bevel::Inset << Bevel::Raised << w;
        QTest::addRow("inner raised only, width %d", w) << Bevel::None << Bevel::Raised << w;
    }
    // Both bevels have the same colours here, so the gap alone separates them: white, white, light
    // grey, white, white on the lit sides.
    QTest::newRow("raised+raised, width 2") << Bevel::Raised << Bevel::Raised << 2;
    // A width of 2 with no bevel must take no pixels at all: the expected list is just the two
    // background entries.
    QTest::newRow("none") << Bevel::None << Bevel::None << 2;
}

void TestPanel3D::bevels()
{
    QFETCH(Bevel, outer);
    QFETCH(Bevel, inner);
    QFETCH(int, width);

    Panel3D panel;
    panel.resize(60, 40);
    panel.setBevelOuter(outer);
    panel.setBevelInner(inner);
    panel.setBevelWidth(width);
    // The size check shows that image pixels and widget pixels match one to one, on which every
    // coordinate below depends.
    const QImage img = grabImage(&panel);
    QCOMPARE(img.size(), QSize(60, 40));

    const QList<QRgb> lit = expectedEdge(outer, inner, width, true);
    const QList<QRgb> shaded = expectedEdge(outer, inner, width, false);
    // Profiles are read along the two middle lines, clear of the corners where lit and shaded
    // sides meet. The longest one, two bevels of width 3, is 3 + 1 + 3 + 2 = 9 pixels, well short
    // of the middle.
    const int midX = 30, midY = 20;
    for (int i = 0; i < lit.size(); ++i) {
        const QString at = QStringLiteral(" %1 px in").arg(i);
        QVERIFY2(img.pixel(i, midY) == lit[i],
                 qPrintable("left edge" + at + ": " + colourName(img.pixel(i, midY))));
        QVERIFY2(img.pixel(midX, i) == lit[i],
                 qPrintable("top edge" + at + ": " + colourName(img.pixel(midX, i))));
        // The right and bottom edges are walked inwards from the last column, 59, and the last
        // row, 39, so index 0 is the outside pixel here as well.
        QVERIFY2(img.pixel(59 - i, midY) == shaded[i],
                 qPrintable("right edge" + at + ": " + colourName(img.pixel(59 - i, midY))));
        QVERIFY2(img.pixel(midX, 39 - i) == shaded[i],
                 qPrintable("bottom edge" + at + ": " + colourName(img.pixel(midX, 39 - i))));
    }
}

void TestPanel3D::bevelCorners()
{
    // Ring after ring the top-right and bottom-left corners are split along the diagonal.
    Panel3D panel;
    // The bevels are left at the defaults that setters() checks, raised outside and none inside.
    // On 40 x 30 pixels ring k runs from (k, k) to (39 - k, 29 - k).
    panel.resize(40, 30);
    panel.setBevelWidth(3);
    const QImage img = grabImage(&panel);
    QCOMPARE(img.pixel(0, 0), white);
    // The top-left corner of ring 2, the innermost one at width 3.
    QCOMPARE(img.pixel(2, 2), white);
    QCOMPARE(img.pixel(39, 29), darkGrey);
    QCOMPARE(img.pixel(39, 0),
             darkGrey); // top-right: outermost ring gives the corner to the shadow
    QCOMPARE(img.pixel(38, 0), white);
    // Ring 1 has its top-right corner at (39 - 1, 0 + 1), and gives it to the shadow as ring 0
    // does.
    QCOMPARE(img.pixel(38, 1), darkGrey);
    QCOMPARE(img.pixel(0, 29), darkGrey);
    // At the bottom left the shadow takes only the corner pixel of ring 0; the white left side
    // ends just above it.
    QCOMPARE(img.pixel(0, 28), white);
    QCOMPARE(img.pixel(1, 28), darkGrey);
}

void TestPanel3D::backgroundFollowsPalette()
{
    Panel3D panel;
    panel.resize(40, 30);
    QPalette pal = panel.palette();
    // Only the Window role is changed, on a copy of the panel's own palette, so the other roles
    // stay as they were.
    pal.setColor(QPalette::Window, QColor(0, 128, 128));
    panel.setPalette(pal);
    const QImage img = grabImage(&panel);
    // The centre of a panel without a caption, where nothing but the background is painted.
    QCOMPARE(img.pixel(20, 15), qRgb(0, 128, 128));
    QCOMPARE(img.pixel(0, 15), white); // the bevels keep their colours
}

void TestPanel3D::captionRect_data()
{
    QTest::addColumn<Bevel>("outer");
    QTest::addColumn<Bevel>("inner");
    QTest::addColumn<int>("width");
    QTest::addColumn<int>("bevels"); // pixels taken by the bevels (and gap) on each side

    QTest::newRow("none") << Bevel::None << Bevel::None << 2 << 0;
    QTest::newRow("outer 1") << Bevel::Raised << Bevel::None << 1 << 1;
    QTest::newRow("outer 3") << Bevel::Inset << Bevel::None << 3 << 3;
    QTest::newRow("inner 2") << Bevel::None << Bevel::Inset << 2 << 2;
    // Two bevels of 1 and the gap of 1 make 3; the next row makes 3 + 1 + 3 = 7.
    QTest::newRow("both 1") << Bevel::Raised << Bevel::Inset << 1 << 3;
    QTest::newRow("both 3") << Bevel::Raised << Bevel::Inset << 3 << 7;
}

void TestPanel3D::captionRect()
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
    // What the bevels leave free. With 7 pixels taken on each side of a 100 x 50 panel, it is 86 x
    // 36 at (7, 7).
    const QRect inside = panel.rect().adjusted(bevels, bevels, -bevels, -bevels);
    QVERIFY2(inside.contains(r), qPrintable(QStringLiteral("caption rect %1,%2 %3x%4")
                                                .arg(r.x())
                                                .arg(r.y())
                                                .arg(r.width())
                                                .arg(r.height())));
    // Containment alone would allow a rectangle touching the bevels or one far too small, so the
    // margin is measured on each side. right() and bottom() are the last pixels inside for both
    // rectangles, so the differences are exact pixel counts.
    for (int margin : {r.left() - inside.left(), r.top() - inside.top(), inside.right() - r.right(),
                       inside.bottom() - r.bottom()}) {
        QVERIFY2(margin >= 1 && margin <= 2, qPrintable(QString::number(margin)));
    }
}

void TestPanel3D::alignment_data()
{
    QTest::addColumn<int>("horizontal");
    QTest::addColumn<int>("vertical");
    QTest::addColumn<int>("column"); // where the caption must be, in a 3 x 3 grid of captionRect()
    QTest::addColumn<int>("row");

    // Each flag's index in its array is also its column or row in the grid, so reordering the
    // entries would break the expected cells.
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

void TestPanel3D::alignment()
{
    QFETCH(int, horizontal);
    QFETCH(int, vertical);
    QFETCH(int, column);
    QFETCH(int, row);

    Panel3D panel;
    panel.resize(180, 90);
    // These bevels take 2 + 1 + 2 = 5 pixels on each side, the 5 used below to look at the panel
    // without them. Change one and the other must follow.
    panel.setBevelOuter(Bevel::Raised);
    panel.setBevelInner(Bevel::Inset);
    panel.setBevelWidth(2);
    panel.setAlignment(Qt::Alignment(horizontal | vertical));
    panel.setCaption(QStringLiteral("Ab"));
    QCOMPARE(panel.alignment(), Qt::Alignment(horizontal | vertical));

    const QImage img = grabImage(&panel);
    const QRect cr = panel.captionRect();
    // The bounds are those of the dark pixels actually drawn, not of the font's line box, hence
    // the allowances further down.
    const QRect text = boundsOf(img, cr, isDark);
    QVERIFY(!text.isNull());
    // Nothing dark outside the caption rectangle's interior but the bevels' own pixels.
    QCOMPARE(boundsOf(img, panel.rect().adjusted(5, 5, -5, -5), isDark), text);

    // Multiplying before dividing makes the cells meet without gaps or overlaps: a width of 100
    // gives columns 0-32, 33-65 and 66-99. The corners of a QRect built from two points are
    // inclusive, which is why 1 is taken off the second.
    const QRect cell(QPoint(cr.left() + column * cr.width() / 3, cr.top() + row * cr.height() / 3),
                     QPoint(cr.left() + (column + 1) * cr.width() / 3 - 1,
                            cr.top() + (row + 1) * cr.height() / 3 - 1));
    QVERIFY2(cell.contains(text), qPrintable(QStringLiteral("text at %1,%2 %3x%4, cell %5,%6 %7x%8")
                                                 .arg(text.x())
                                                 .arg(text.y())
                                                 .arg(text.width())
                                                 .arg(text.height())
                                                 .arg(cell.x())
                                                 .arg(cell.y())
                                                 .arg(cell.width())
                                                 .arg(cell.height())));
    // And it hugs the side it is aligned to.
    if (column == 0)
        QVERIFY(text.left() - cr.left() <= 2);
    // A glyph's advance may include blank space after its last inked pixel, so the text need not
    // reach the very edge.
    if (column == 2)
        QVERIFY(cr.right() - text.right() <= 3);
    if (column == 1)
        QVERIFY(qAbs(text.center().x() - cr.center().x()) <= 2);
    // "Ab" has no descender. At the top the blank part is about the ascent less the capital
    // height, and at the bottom about the descent, each with a pixel to spare for rounding.
    const QFontMetrics fm(panel.font());
    if (row == 0)
        QVERIFY(text.top() - cr.top() <= fm.ascent() - fm.capHeight() + 1);
    if (row == 2)
        QVERIFY(cr.bottom() - text.bottom() <= fm.descent() + 1);
}

void TestPanel3D::wordWrap()
{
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
    // The wide panel is the control: the same caption on one line, so the height found in the
    // narrow one comes from wrapping.
    QVERIFY(wideText.height() <= fm.height());

    const QImage img = grabImage(&narrow);
    // The search covers everything inside the default one-pixel bevel, not just captionRect();
    // otherwise text spilling out of that rectangle could not be noticed below.
    const QRect narrowText = boundsOf(img, narrow.rect().adjusted(1, 1, -1, -1), isDark);
    QVERIFY(!narrowText.isNull());
    // Two lines of ink fit within two line spacings, so anything higher has at least three lines.
    QVERIFY2(narrowText.height() > 2 * fm.lineSpacing(),
             qPrintable(QString::number(narrowText.height())));
    QVERIFY(narrow.captionRect().contains(narrowText));
    // Broken between words, not within them: no line is wider than its widest word allows.
    QVERIFY(narrowText.width() <= fm.horizontalAdvance(QStringLiteral("three four")));
}

// A panel barely a line high, as the editor's help line at its smallest: the caption's rectangle
// is lower than the line, and the glyphs still come out whole, descenders included.
void TestPanel3D::lowPanelKeepsDescenders()
{
    // The panels differ only in height. They are returned by pointer because a QObject can be
    // neither copied nor moved.
    auto panel = [](int height) {
        auto p = std::make_unique<Panel3D>();
        p->setFont(controlFont(8.25, false));
        p->setBevelOuter(Bevel::Raised);
        p->setBevelInner(Bevel::Raised);
        p->setBevelWidth(2);
        p->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
        p->setCaption(QStringLiteral("Right-clicking: gjpqy"));
        p->resize(300, height);
        return p;
    };
    const auto low = panel(24);
    const auto tall = panel(60);
    // A precondition of the test: the bevels take 10 of the 24 pixels, and the caption's own
    // margins leave still less. If a font were low enough to fit, the comparison below would prove
    // nothing.
    QVERIFY(low->captionRect().height() < QFontMetrics(low->font()).height());
    const QRect whole = boundsOf(grabImage(tall.get()), tall->captionRect(), isDark);
    // Glyphs may reach past the low caption rectangle, so the whole area within the 5 pixels of
    // bevel is searched. A cut ascender or descender would make the height smaller than in the
    // tall panel.
    const QRect shown = boundsOf(grabImage(low.get()), low->rect().adjusted(5, 5, -5, -5), isDark);
    QVERIFY(!whole.isNull());
    QCOMPARE(shown.height(), whole.height());
    QCOMPARE(shown.width(), whole.width());
}

void TestPanel3D::blankCaptionDrawsNothing_data()
{
    QTest::addColumn<Shading>("shading");
    QTest::newRow("plain") << Shading::Plain;
    QTest::newRow("raised heavy") << Shading::RaisedHeavy;
    QTest::newRow("inset heavy") << Shading::InsetHeavy;
}

void TestPanel3D::blankCaptionDrawsNothing()
{
    QFETCH(Shading, shading);
    // One panel never gets a caption and the other gets a single space. Whole images are compared,
    // so any stray mark of the shading shows up.
    Panel3D empty, blank;
    for (Panel3D *p : {&empty, &blank}) {
        p->resize(60, 30);
        p->setShading(shading);
    }
    blank.setCaption(QStringLiteral(" "));
    QCOMPARE(grabImage(&blank), grabImage(&empty));
}

void TestPanel3D::shading_data()
{
    QTest::addColumn<Shading>("shading");
    // How far the highlight and the shadow reach past the caption on each side (left, top, right,
    // bottom); 0 where they do not show.
    QTest::addColumn<QList<int>>("highlightReach");
    QTest::addColumn<QList<int>>("shadowReach");

    // An empty list means that the colour is found nowhere in the panel, which is stricter than
    // four zeros.
    QTest::newRow("plain") << Shading::Plain << QList<int>{} << QList<int>{};
    QTest::newRow("raised light") << Shading::RaisedLight << QList<int>{1, 1, 0, 0}
                                  << QList<int>{0, 0, 1, 1};
    // Heavy differs from light only in the shadow, which reaches 2 pixels instead of 1; the
    // highlight stays at 1.
    QTest::newRow("raised heavy") << Shading::RaisedHeavy << QList<int>{1, 1, 0, 0}
                                  << QList<int>{0, 0, 2, 2};
    QTest::newRow("inset light") << Shading::InsetLight << QList<int>{0, 0, 1, 1}
                                 << QList<int>{1, 1, 0, 0};
    QTest::newRow("inset heavy") << Shading::InsetHeavy << QList<int>{0, 0, 1, 1}
                                 << QList<int>{2, 2, 0, 0};
}

void TestPanel3D::shading()
{
    QFETCH(Shading, shading);
    QFETCH(QList<int>, highlightReach);
    QFETCH(QList<int>, shadowReach);

    Panel3D panel;
    panel.resize(120, 50);
    // Without bevels, white and dark grey can come only from the caption's shading, so the whole
    // panel can be searched for them.
    panel.setBevelOuter(Bevel::None);
    panel.setFont(scalableFont(20));
    panel.setShading(shading);
    // The straight stems of the letters reach the left, right, top and bottom of the text's
    // bounds, so a shifted copy shows its full offset on each side.
    panel.setCaption(QStringLiteral("HIH"));
    QCOMPARE(panel.shading(), shading);

    const QImage img = grabImage(&panel);
    const QRect area = panel.rect();
    const QRect text = boundsOf(img, area, black);
    const QRect light = boundsOf(img, area, white);
    const QRect shadow = boundsOf(img, area, darkGrey);
    QVERIFY(!text.isNull());

    // Positive where the colour sticks out beyond the text, negative where it ends short of it. A
    // highlight starting one pixel up and left and ending one pixel short gives 1, 1, -1, -1,
    // which clampToZero turns into 1, 1, 0, 0.
    auto reach = [&text](const QRect &r) {
        if (r.isNull())
            return QList<int>{};
        return QList<int>{text.left() - r.left(), text.top() - r.top(), r.right() - text.right(),
                          r.bottom() - text.bottom()};
    };
    // Takes its list by value, so changing the elements leaves the caller's alone; an empty list
    // stays empty and still matches the plain row.
    auto clampToZero = [](QList<int> l) {
        for (int &v : l)
            v = qMax(0, v);
        return l;
    };
    QCOMPARE(clampToZero(reach(light)), highlightReach);
    QCOMPARE(clampToZero(reach(shadow)), shadowReach);
}

void TestPanel3D::captionColourAndFont()
{
    Panel3D small, big;
    for (Panel3D *p : {&small, &big}) {
        p->resize(200, 60);
        p->setCaption(QStringLiteral("Hello"));
    }
    small.setFont(scalableFont(10));
    big.setFont(scalableFont(24));
    QPalette pal = big.palette();
    pal.setColor(QPalette::WindowText, QColor(0, 0, 255));
    big.setPalette(pal);

    const QRect smallText = boundsOf(grabImage(&small), small.rect(), black);
    const QImage bigImg = grabImage(&big);
    const QRect bigText = boundsOf(bigImg, big.rect(), qRgb(0, 0, 255));
    QVERIFY(!smallText.isNull());
    QVERIFY(!bigText.isNull());
    // No black is left, so the whole caption took the palette's WindowText colour.
    QVERIFY(boundsOf(bigImg, big.rect(), black).isNull());
    // The point sizes are 24 and 10, a ratio of 2.4, so asking for more than one and a half times
    // leaves ample room for rounding and hinting.
    QVERIFY(bigText.height() > smallText.height() * 3 / 2);
    QVERIFY(bigText.width() > smallText.width() * 3 / 2);
}

void TestPanel3D::setters()
{
    Panel3D panel;
    // Other tests build on these defaults: bevelCorners() and wordWrap() on the outer bevel, and
    // settersRepaint_data() on all of them, since its changes must differ from them.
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

    // A negative width is taken as 0, not refused: the previous 4 does not survive.
    panel.setBevelWidth(-3);
    QCOMPARE(panel.bevelWidth(), 0);

    // The caption is a property too.
    panel.resize(60, 30);
    panel.show();
    QVERIFY(QTest::qWaitForWindowExposed(&panel));
    QSignalSpy changed(&panel, &Panel3D::captionChanged);
    // The spy is already listening, so this shows that changing another property does not announce
    // a caption change.
    panel.setBevelOuter(Bevel::Raised);
    QCOMPARE(changed.count(), 0);
    QCOMPARE(panel.property("caption").toString(), QString());
    // setProperty() would quietly make a dynamic property if the class declared none of that name.
    // Reading the result back through caption() and counting the signal prove that the real setter
    // ran.
    panel.setProperty("caption", QStringLiteral("via property"));
    QCOMPARE(panel.caption(), QStringLiteral("via property"));
    QCOMPARE(changed.count(), 1);
}

void TestPanel3D::captionChanged()
{
    Panel3D panel;
    QSignalSpy spy(&panel, &Panel3D::captionChanged);
    panel.setCaption(QStringLiteral("First"));
    panel.setCaption(QStringLiteral("First")); // unchanged: no signal
    panel.setCaption(QStringLiteral("Second"));
    // Three calls but two signals. In the lines below, the first index picks the emission and the
    // second its argument, the new caption.
    QCOMPARE(spy.count(), 2);
    QCOMPARE(spy.at(0).at(0).toString(), QStringLiteral("First"));
    QCOMPARE(spy.at(1).at(0).toString(), QStringLiteral("Second"));
    QCOMPARE(panel.caption(), QStringLiteral("Second"));
}

void TestPanel3D::settersRepaint_data()
{
    // Each row sets a value other than the default, so there is something to repaint. The lambdas
    // are wrapped in Change because the type streamed into a row must be exactly that of its
    // column.
    QTest::addColumn<Change>("change");
    QTest::newRow("caption") << Change([](Panel3D &p) { p.setCaption(QStringLiteral("New")); });
    QTest::newRow("outer bevel") << Change([](Panel3D &p) { p.setBevelOuter(Bevel::Inset); });
    QTest::newRow("inner bevel") << Change([](Panel3D &p) { p.setBevelInner(Bevel::Raised); });
    QTest::newRow("bevel width") << Change([](Panel3D &p) { p.setBevelWidth(3); });
    QTest::newRow("alignment") << Change(
        [](Panel3D &p) { p.setAlignment(Qt::AlignRight | Qt::AlignBottom); });
    QTest::newRow("shading") << Change([](Panel3D &p) { p.setShading(Shading::RaisedHeavy); });
}

void TestPanel3D::settersRepaint()
{
    QFETCH(Change, change);
    QWidget window;
    window.resize(200, 100);
    // The window owns the panel and deletes it when the test ends.
    auto *panel = new Panel3D(&window);
    panel->setGeometry(0, 0, 100, 50);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    // Lets the paints that come with showing the window finish before counting starts; one
    // arriving late would pass for the setter's repaint.
    QTest::qWait(20);

    PaintCounter counter;
    panel->installEventFilter(&counter);
    change(*panel);
    // A repaint asked for with update() arrives only through the event loop, so the check is
    // retried while events are processed rather than made once.
    QTRY_VERIFY(counter.paints > 0);
}

// Supplies main() with a QApplication, which the widgets and qApp need. The moc output is included
// after it because the Q_OBJECT class is defined in a source file, not a header.
QTEST_MAIN(TestPanel3D)
#include "test_panel3d.moc"
