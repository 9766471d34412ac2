// SPDX-License-Identifier: GPL-3.0-or-later
// Twips to pixels at the resolutions screens report.

#include "platform/twips.h"

#include <QtTest>

using namespace platform;

// Checks twip conversion for single lengths and for whole rectangles. Qt Test finds the private
// slots through the meta-object, fills the table from toPixels_data, then runs toPixels once per
// row.
class TestTwips : public QObject {
    Q_OBJECT

private slots:
    void toPixels_data();
    void toPixels();
    void rectangleConvertsEachSide();
};

void TestTwips::toPixels_data()
{
    QTest::addColumn<int>("twips");
    QTest::addColumn<int>("dpi");
    QTest::addColumn<int>("pixels");
    QTest::newRow("15 twips at 96 dpi") << 15 << 96 << 1;
    QTest::newRow("client width at 96 dpi") << 5625 << 96 << 375;
    QTest::newRow("client width at 120 dpi") << 5625 << 120 << 469; // 468.75
    QTest::newRow("client width at 144 dpi") << 5625 << 144 << 563; // 562.5
    // At 96 dpi a pixel is 1440 / 96 = 15 twips, so 7 comes to 0.47 and 8 to 0.53.
    QTest::newRow("7 twips rounds down") << 7 << 96 << 0;
    QTest::newRow("8 twips rounds up") << 8 << 96 << 1;
    QTest::newRow("zero") << 0 << 96 << 0;
    QTest::newRow("an inch") << 1440 << 72 << 72;
}

void TestTwips::toPixels()
{
    QFETCH(int, twips);
    QFETCH(int, dpi);
    QFETCH(int, pixels);
    QCOMPARE(twipsToPixels(twips, dpi), pixels);
}

void TestTwips::rectangleConvertsEachSide()
{
    // Overlapping controls stay overlapping by the same amount at 96 dpi.
    QCOMPARE(platform::toPixels(TwipsRect{2400, 360, 3135, 1215}, 96), QRect(160, 24, 209, 81));
    // The platform:: prefix is needed because the slot toPixels hides the free function. Here 130
    // * 120 / 1440 = 10.83 gives 11.
    QCOMPARE(platform::toPixels(TwipsRect{130, 370, 20, 20}, 120), QRect(11, 31, 2, 2));
}

QTEST_GUILESS_MAIN(TestTwips)
#include "test_twips.moc"
