// SPDX-License-Identifier: GPL-3.0-or-later
// The edges of the 3-D controls painted on their own: each pixel of the rings, the gap between two
// bevels, the rectangle left inside, a button's frame and pressed edge. The expected pictures come
// from a rule per pixel, not from ring-by-ring drawing.

#include "platform/controls/bevel.h"
#include "pixels.h"

#include <QPainter>
#include <QTest>

#include <algorithm>
#include <optional>

using namespace platform;
using namespace pixels;

Q_DECLARE_METATYPE(platform::Bevel)

namespace {

// What the painting leaves alone.
const QRgb untouched = qRgb(0, 255, 0);

// A canvas one pixel larger than `inner` all round, so that paint outside `inner` shows.
QImage canvas(QSize inner)
{
    QImage img(inner + QSize(2, 2), QImage::Format_RGB32);
    img.fill(untouched);
    return img;
}

QRect paintArea(const QImage &img)
{
    return img.rect().adjusted(1, 1, -1, -1);
}

// How many rings in from the edge of `r` the pixel lies, and whether it is on the bottom or the
// right of its ring, where the shaded colour wins the corners.
int ringOf(const QRect &r, int x, int y, bool &bottomRight)
{
    const int toRight = r.right() - x, toBottom = r.bottom() - y;
    const int ring = std::min({x - r.left(), y - r.top(), toRight, toBottom});
    bottomRight = toRight == ring || toBottom == ring;
    return ring;
}

// The rings from the outside in: a bevel's own, or none for the gap.
QList<std::optional<Bevel>> ringsOf(Bevel outer, Bevel inner, int width)
{
    QList<std::optional<Bevel>> rings;
    const bool hasOuter = outer != Bevel::None && width > 0;
    const bool hasInner = inner != Bevel::None && width > 0;
    if (hasOuter)
        rings.append(QList<std::optional<Bevel>>(width, outer));
    if (hasOuter && hasInner)
        rings.append(std::nullopt);
    if (hasInner)
        rings.append(QList<std::optional<Bevel>>(width, inner));
    return rings;
}

QImage expectedBevels(QSize size, Bevel outer, Bevel inner, int width)
{
    QImage img = canvas(size);
    const QRect r = paintArea(img);
    const QList<std::optional<Bevel>> rings = ringsOf(outer, inner, width);
    for (int y = r.top(); y <= r.bottom(); ++y)
        for (int x = r.left(); x <= r.right(); ++x) {
            bool bottomRight = false;
            const int ring = ringOf(r, x, y, bottomRight);
            if (ring >= rings.size() || !rings[ring])
                continue;
            const bool lit = (*rings[ring] == Bevel::Raised) != bottomRight;
            img.setPixel(x, y, lit ? white : darkGrey);
        }
    return img;
}

QString firstDifference(const QImage &got, const QImage &want)
{
    for (int y = 0; y < want.height(); ++y)
        for (int x = 0; x < want.width(); ++x)
            if (got.pixel(x, y) != want.pixel(x, y))
                return QStringLiteral("(%1, %2) is %3, not %4")
                    .arg(x)
                    .arg(y)
                    .arg(colourName(got.pixel(x, y)), colourName(want.pixel(x, y)));
    return {};
}

} // namespace

class TestBevel : public QObject {
    Q_OBJECT

private slots:
    void bevels_data();
    void bevels();
    void frame_data();
    void frame();
    void pressedEdge();
};

void TestBevel::bevels_data()
{
    QTest::addColumn<Bevel>("outer");
    QTest::addColumn<Bevel>("inner");
    QTest::addColumn<int>("width");
    QTest::addColumn<QSize>("size");

    const QSize roomy(16, 11);
    for (int w : {1, 2, 3}) {
        QTest::addRow("raised, width %d", w) << Bevel::Raised << Bevel::None << w << roomy;
        QTest::addRow("inset, width %d", w) << Bevel::Inset << Bevel::None << w << roomy;
        QTest::addRow("inner inset only, width %d", w) << Bevel::None << Bevel::Inset << w << roomy;
        QTest::addRow("raised+inset, width %d", w) << Bevel::Raised << Bevel::Inset << w << roomy;
        QTest::addRow("inset+raised, width %d", w) << Bevel::Inset << Bevel::Raised << w << roomy;
    }
    QTest::newRow("raised+raised") << Bevel::Raised << Bevel::Raised << 2 << roomy;
    QTest::newRow("none") << Bevel::None << Bevel::None << 2 << roomy;
    QTest::newRow("width 0") << Bevel::Raised << Bevel::Inset << 0 << roomy;
    // Too small for the rings: they meet in the middle, and nothing is left inside.
    QTest::newRow("rings meet, odd") << Bevel::Raised << Bevel::None << 3 << QSize(5, 9);
    QTest::newRow("rings meet, even") << Bevel::Inset << Bevel::None << 3 << QSize(4, 4);
    QTest::newRow("inner bevel in the last pixel")
        << Bevel::Raised << Bevel::Inset << 1 << QSize(5, 5);
    QTest::newRow("no room for the inner bevel")
        << Bevel::Raised << Bevel::Inset << 2 << QSize(6, 20);
    QTest::newRow("one pixel high") << Bevel::Raised << Bevel::None << 2 << QSize(7, 1);
}

void TestBevel::bevels()
{
    QFETCH(Bevel, outer);
    QFETCH(Bevel, inner);
    QFETCH(int, width);
    QFETCH(QSize, size);

    QImage img = canvas(size);
    const QRect r = paintArea(img);
    QPainter p(&img);
    const QRect left = paintBevels(p, r, outer, inner, width);
    p.end();

    const QString difference = firstDifference(img, expectedBevels(size, outer, inner, width));
    QVERIFY2(difference.isEmpty(), qPrintable(difference));
    // What the rings leave is the rectangle inside them, or nothing when they fill `r`.
    const QRect inside = insideBevels(r, outer, inner, width);
    if (inside.isValid())
        QCOMPARE(left, inside);
    else
        QVERIFY(!left.isValid());
    QCOMPARE(inside.width(), r.width() - 2 * int(ringsOf(outer, inner, width).size()));
}

void TestBevel::frame_data()
{
    QTest::addColumn<int>("width");
    QTest::newRow("single") << 1;
    QTest::newRow("default button") << 2;
}

void TestBevel::frame()
{
    QFETCH(int, width);
    QImage img = canvas(QSize(10, 8));
    const QRect r = paintArea(img);
    QPainter p(&img);
    paintFrame(p, r, width);
    p.end();

    // Black rings, but for the outermost ring's four corner pixels.
    QImage want = canvas(QSize(10, 8));
    for (int y = r.top(); y <= r.bottom(); ++y)
        for (int x = r.left(); x <= r.right(); ++x) {
            const bool corner =
                (x == r.left() || x == r.right()) && (y == r.top() || y == r.bottom());
            bool bottomRight = false;
            if (ringOf(r, x, y, bottomRight) < width && !corner)
                want.setPixel(x, y, black);
        }
    const QString difference = firstDifference(img, want);
    QVERIFY2(difference.isEmpty(), qPrintable(difference));
}

void TestBevel::pressedEdge()
{
    QImage img = canvas(QSize(9, 6));
    const QRect r = paintArea(img);
    QPainter p(&img);
    paintPressedEdge(p, r);
    p.end();

    QImage want = canvas(QSize(9, 6));
    for (int y = r.top(); y <= r.bottom(); ++y)
        for (int x = r.left(); x <= r.right(); ++x)
            if (x == r.left() || y == r.top())
                want.setPixel(x, y, darkGrey);
    const QString difference = firstDifference(img, want);
    QVERIFY2(difference.isEmpty(), qPrintable(difference));
}

QTEST_MAIN(TestBevel)
#include "test_bevel.moc"
