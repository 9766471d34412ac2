// SPDX-License-Identifier: GPL-3.0-or-later
// The program icons the build makes for the icon theme: the 32 x 32 drawing as it is, and the
// larger sizes with each of its pixels repeated, so none is blurred or given new colours.

#include "pixels.h"

#include <QImage>
#include <QImageReader>
#include <QtTest>

class TestProgramIcons : public QObject {
    Q_OBJECT

private slots:
    void iconIsTheDrawingEnlarged_data();
    void iconIsTheDrawingEnlarged();
};

void TestProgramIcons::iconIsTheDrawingEnlarged_data()
{
    QTest::addColumn<int>("size");
    for (int size : {32, 64, 128, 256})
        QTest::addRow("%dx%d", size, size) << size;
}

void TestProgramIcons::iconIsTheDrawingEnlarged()
{
    QFETCH(int, size);
    const QImage drawing(QStringLiteral(KESTROVA_ICON_SOURCE));
    QCOMPARE(drawing.size(), QSize(32, 32));
    QVERIFY(drawing.hasAlphaChannel());

    const QString path = QStringLiteral(KESTROVA_ICON_DIR "/%1x%1/apps/" KESTROVA_APP_ID ".png").arg(size);
    QImageReader reader(path);
    QCOMPARE(reader.format(), QByteArray("png"));
    const QImage icon = reader.read();
    QVERIFY2(!icon.isNull(), qPrintable(path + QLatin1String(": ") + reader.errorString()));
    // The transparent corners stay transparent.
    QVERIFY(icon.hasAlphaChannel());
    const QString mismatch = pixels::enlargementMismatch(drawing, icon, size / 32);
    QVERIFY2(mismatch.isEmpty(), qPrintable(path + QLatin1String(": ") + mismatch));
}

QTEST_GUILESS_MAIN(TestProgramIcons)
#include "test_program_icons.moc"
