// SPDX-License-Identifier: GPL-3.0-or-later
// The program icons the build makes for the icon theme: each a drawing as it is (the program's
// 32 x 32, and the 16, 22 and 24 drawn for menus and panels) or a drawing with each of its pixels
// repeated, so none is blurred or given new colours.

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
    QTest::addColumn<QString>("drawing");
    QTest::addColumn<int>("drawn");
    const QString program = QStringLiteral(KESTROVA_ICON_SOURCE);
    const QString small = QStringLiteral(KESTROVA_SMALL_ICONS "/kestrova-%1.xpm");
    for (int size : {16, 22, 24})
        QTest::addRow("%dx%d", size, size) << size << small.arg(size) << size;
    QTest::addRow("48x48") << 48 << small.arg(24) << 24;
    for (int size : {32, 64, 128, 256})
        QTest::addRow("%dx%d", size, size) << size << program << 32;
}

void TestProgramIcons::iconIsTheDrawingEnlarged()
{
    QFETCH(int, size);
    QFETCH(QString, drawing);
    QFETCH(int, drawn);
    const QImage picture(drawing);
    QCOMPARE(picture.size(), QSize(drawn, drawn));
    QVERIFY(picture.hasAlphaChannel());

    const QString path =
        QStringLiteral(KESTROVA_ICON_DIR "/%1x%1/apps/" KESTROVA_APP_ID ".png").arg(size);
    QImageReader reader(path);
    QCOMPARE(reader.format(), QByteArray("png"));
    const QImage icon = reader.read();
    QVERIFY2(!icon.isNull(), qPrintable(path + QLatin1String(": ") + reader.errorString()));
    // The transparent corners stay transparent.
    QVERIFY(icon.hasAlphaChannel());
    const QString mismatch = pixels::enlargementMismatch(picture, icon, size / drawn);
    QVERIFY2(mismatch.isEmpty(), qPrintable(path + QLatin1String(": ") + mismatch));
}

QTEST_GUILESS_MAIN(TestProgramIcons)
#include "test_program_icons.moc"
