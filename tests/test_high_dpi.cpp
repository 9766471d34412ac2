// SPDX-License-Identifier: GPL-3.0-or-later
// On a screen of 192 dpi, twice 96: every control keeps its place and size in twips, so it has
// twice the pixels it has at 96 dpi; the control font's text is its 96 dpi text with every pixel
// doubled, and so is the picture on a button. Run at 192 dpi (QT_FONT_DPI, with the program's own
// scaling as main() sets it up), the test starts itself once more at 96 dpi for the layout to
// compare with.

#include "about/formload.h"
#include "directory_dialog/newpath.h"
#include "editor/formedit.h"
#include "editor_picture.h"
#include "fake_platform.h"
#include "golden_image.h"
#include "main_window/kestrova.h"
#include "main_window/settings_file.h"
#include "pixels.h"
#include "platform/look/look.h"
#include "platform/twips.h"
#include "resources/images.h"
#include "reset_globals.h"

#include <QApplication>
#include <QFile>
#include <QFontInfo>
#include <QMap>
#include <QPainter>
#include <QProcess>
#include <QScrollBar>
#include <QScreen>
#include <QScrollBar>
#include <QtTest>

#include <cstdio>

namespace {

const QString wineFont = QStringLiteral("/usr/share/wine/fonts/ms_sans_serif.ttf");

// An installation with a Windows directory and a batch directory with these files, stored as the
// one to list.
struct Desk {
    QString startDir = QDir::currentPath(); // the program makes the batch directory current
    QTemporaryDir root;
    FakePlatform fake;

    ~Desk() { QDir::setCurrent(startDir); }

    explicit Desk(const QStringList &files = {QStringLiteral("a.bat")})
    {
        QDir().mkpath(root.filePath("config/kestrova"));
        QDir().mkpath(root.filePath("batch"));
        for (const QString &name : files)
            QFile(root.filePath("batch/" + name)).open(QIODevice::WriteOnly);
        settings_file::writeBatchPath(root.filePath("config/kestrova/kestrova.inf"),
                                      root.filePath("batch") + "/");
        fake.windowsDirectory = QFile::encodeName(root.filePath("config/kestrova"));
        resetGlobals();
    }
};

// One line a control, "window control left top width height" within its parent, and one a window,
// "window - width height" for its client area; for every window, the editor open in new mode.
QStringList layoutLines()
{
    Desk desk;
    QStringList lines;
    const auto add = [&lines](const char *window, QWidget *client) {
        lines
            << QStringLiteral("%1 - %2 %3").arg(window).arg(client->width()).arg(client->height());
        // The form builder marks every control of a table with its tab index.
        for (QWidget *w : client->window()->findChildren<QWidget *>()) {
            if (!w->property("tabIndex").isValid())
                continue;
            const QRect r = w->geometry();
            lines << QStringLiteral("%1 %2 %3 %4 %5 %6")
                         .arg(window, w->objectName())
                         .arg(r.x())
                         .arg(r.y())
                         .arg(r.width())
                         .arg(r.height());
        }
    };
    formBatch main;
    main.show();
    add("formBatch", main.centralWidget());
    formSetup chooser(main.fileBatch->path(), &main);
    add("formSetup", &chooser);
    formLoad *about = formLoad::ShowForm(false);
    add("formLoad", about);
    about->close();
    formEditor *editor = formEditor::ShowForm({.newMode = true}, false);
    QCoreApplication::processEvents();
    add("formEditor", editor);
    editor->close();
    QCoreApplication::processEvents();
    lines.sort();
    return lines;
}

// "window control" and its four figures.
QMap<QString, QList<int>> parsed(const QStringList &lines)
{
    QMap<QString, QList<int>> figures;
    for (const QString &line : lines) {
        const QStringList words = line.split(QLatin1Char(' '));
        QList<int> numbers;
        for (const QString &word : words.mid(2))
            numbers << word.toInt();
        figures.insert(words[0] + QLatin1Char(' ') + words[1], numbers);
    }
    return figures;
}

// A line of text in the font as a device of that resolution draws it, on white.
QImage textAt(const QFont &font, int dpi, const QString &text)
{
    QImage probe(1, 1, QImage::Format_RGB32);
    probe.setDotsPerMeterX(qRound(dpi / 0.0254));
    probe.setDotsPerMeterY(qRound(dpi / 0.0254));
    const QFontMetrics fm(font, &probe);
    QImage image(fm.horizontalAdvance(text), fm.height(), QImage::Format_RGB32);
    image.setDotsPerMeterX(probe.dotsPerMeterX());
    image.setDotsPerMeterY(probe.dotsPerMeterY());
    image.fill(Qt::white);
    QPainter p(&image);
    p.setFont(font);
    p.setPen(Qt::black);
    p.drawText(QPoint(0, fm.ascent()), text);
    return image;
}

int pixelSizeAt(const QFont &font, int dpi)
{
    QImage probe(1, 1, QImage::Format_RGB32);
    probe.setDotsPerMeterX(qRound(dpi / 0.0254));
    probe.setDotsPerMeterY(qRound(dpi / 0.0254));
    return QFontInfo(QFont(font, &probe)).pixelSize();
}

// The directory chooser's pictures, open on dir, and a scroll bar, as this process draws them.
QMap<QString, QImage> chooserParts(const QString &dir)
{
    FakePlatform fake;
    QMap<QString, QImage> parts;
    formSetup chooser(dir);
    chooser.show();
    QCoreApplication::processEvents();
    QAbstractItemView *folders = chooser.dirSetup;
    // The size the list draws its pictures at: its style's, as it sets none of its own.
    const int side = folders->style()->pixelMetric(QStyle::PM_SmallIconSize, nullptr, folders);
    const QSize pictureSize =
        folders->iconSize().isValid() ? folders->iconSize() : QSize(side, side);
    const QModelIndex open = folders->model()->index(0, 0);
    const QIcon folder = open.data(Qt::DecorationRole).value<QIcon>();
    parts.insert(QStringLiteral("open folder"), folder.pixmap(pictureSize).toImage());
    const QModelIndex closed = folders->model()->index(folders->model()->rowCount() - 1, 0);
    parts.insert(QStringLiteral("closed folder"),
                 closed.data(Qt::DecorationRole).value<QIcon>().pixmap(pictureSize).toImage());
    parts.insert(QStringLiteral("drive"),
                 chooser.driveSetup->itemIcon(0).pixmap(chooser.driveSetup->iconSize()).toImage());
    // A scroll bar as the directory list has, 3000 twips long, a third of the way down.
    QScrollBar bar(Qt::Vertical);
    bar.setRange(0, 20);
    bar.setPageStep(10);
    bar.setValue(7);
    bar.resize(bar.sizeHint().width(), platform::twipsToPixels(3000));
    parts.insert(QStringLiteral("a scroll bar"), bar.grab().toImage());
    return parts;
}

// A directory with folders in it, shown closed below the open ones.
QString folderOfFolders(const QTemporaryDir &root)
{
    for (int i = 0; i < 3; ++i)
        QDir(root.path()).mkpath(QStringLiteral("folder%1").arg(i, 2, 10, QLatin1Char('0')));
    return root.path();
}

} // namespace

class TestHighDpi : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void controlsKeepTheirPlaceInTwips();
    void textIsThe96DpiTextDoubled_data();
    void textIsThe96DpiTextDoubled();
    void pictureOnAButtonIsDoubled();
    void looksAsPictured();
    void editorOpensAtItsFirstLine();
    void editorLooksAsPictured();
    void chooserPicturesAndScrollBarAreDoubled_data();
    void chooserPicturesAndScrollBarAreDoubled();
};

void TestHighDpi::initTestCase()
{
    // Set by the test's environment; without it nothing here would be tested.
    QCOMPARE(platform::logicalDpi(), 192);
    QCOMPARE(qApp->devicePixelRatio(), 1.0);
    QCOMPARE(platform::wholeScale(), 2);
}

void TestHighDpi::controlsKeepTheirPlaceInTwips()
{
    QProcess at96;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("QT_FONT_DPI"), QStringLiteral("96"));
    at96.setProcessEnvironment(env);
    at96.start(QCoreApplication::applicationFilePath(), {QStringLiteral("--layout")});
    QVERIFY(at96.waitForFinished(60000));
    QCOMPARE(at96.exitCode(), 0);
    const QStringList lines96 = QString::fromUtf8(at96.readAllStandardOutput())
                                    .split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    const QMap<QString, QList<int>> small = parsed(lines96);
    const QMap<QString, QList<int>> big = parsed(layoutLines());

    // Four windows and every control of their tables.
    QVERIFY2(small.size() > 40, qPrintable(lines96.join(QLatin1Char('\n'))));
    QCOMPARE(big.keys(), small.keys());
    QStringList wrong;
    for (auto it = small.cbegin(); it != small.cend(); ++it) {
        // The editor lays its controls out by hundredths of its size, each rounded on its own.
        const bool proportional = it.key().startsWith(QLatin1String("formEditor "))
                                  && !it.key().endsWith(QLatin1String(" -"));
        const QList<int> &want = it.value();
        const QList<int> &got = big.value(it.key());
        for (qsizetype i = 0; i < want.size(); ++i) {
            if (got.value(i) == 2 * want[i]
                || (proportional && qAbs(got.value(i) - 2 * want[i]) <= 1))
                continue;
            QStringList a, b;
            for (int v : want)
                a << QString::number(v);
            for (int v : got)
                b << QString::number(v);
            wrong << QStringLiteral("%1: %2 at 96 dpi, %3 at 192")
                         .arg(it.key(), a.join(' '), b.join(' '));
            break;
        }
    }
    QVERIFY2(wrong.isEmpty(), qPrintable(wrong.join(QLatin1Char('\n'))));
}

void TestHighDpi::textIsThe96DpiTextDoubled_data()
{
    QTest::addColumn<double>("points");
    QTest::addColumn<bool>("bold");
    QTest::newRow("8.25 pt bold, the default control font") << 8.25 << true;
    QTest::newRow("8.25 pt regular") << 8.25 << false;
    QTest::newRow("9.75 pt bold") << 9.75 << true;
    QTest::newRow("9.75 pt regular") << 9.75 << false;
}

void TestHighDpi::textIsThe96DpiTextDoubled()
{
    QFETCH(double, points);
    QFETCH(bool, bold);
    if (!QFile::exists(wineFont))
        QSKIP("fonts-wine is not installed");
    const QFont font = platform::controlFont(points, bold);
    QCOMPARE(QFontInfo(font).family(), QStringLiteral("MS Sans Serif"));
    const int em = pixelSizeAt(font, 96);
    QCOMPARE(pixelSizeAt(font, 192), 2 * em);

    QString text;
    for (char16_t c = 0x21; c < 0x7F; ++c)
        text += QChar(c);
    text += QStringLiteral(" \u00C4\u00D6\u00DC\u00E4\u00F6\u00FC\u00DF\u00E9");
    const QImage small = textAt(font, 96, text);
    const QImage big = textAt(font, 192, text);
    QVERIFY(pixels::boundsOf(small, small.rect(), pixels::black).width() > 100);
    const QString mismatch = pixels::enlargementMismatch(small, big, 2);
    QVERIFY2(mismatch.isEmpty(), qPrintable(mismatch));
}

void TestHighDpi::pictureOnAButtonIsDoubled()
{
    Desk desk;
    formBatch main;
    const QImage drawn(images::update);
    const QImage picture = main.cmdUpdate->picture().toImage();
    const QString mismatch = pixels::enlargementMismatch(drawn, picture, 2);
    QVERIFY2(mismatch.isEmpty(), qPrintable(mismatch));

    // And the button shows it so: somewhere on its face, every opaque pixel of the picture.
    const QImage face = main.cmdUpdate->grab().toImage().convertToFormat(QImage::Format_ARGB32);
    const QImage pic = picture.convertToFormat(QImage::Format_ARGB32);
    bool found = false;
    for (int y = 0; !found && y + pic.height() <= face.height(); ++y) {
        for (int x = 0; !found && x + pic.width() <= face.width(); ++x) {
            found = true;
            for (int py = 0; found && py < pic.height(); ++py)
                for (int px = 0; found && px < pic.width(); ++px)
                    if (qAlpha(pic.pixel(px, py)) == 255
                        && face.pixel(x + px, y + py) != pic.pixel(px, py))
                        found = false;
        }
    }
    QVERIFY2(found, "the doubled picture is not on the button");
}

void TestHighDpi::looksAsPictured()
{
    // docs/main-window.png at 192 dpi, as the README shows it: the same files, nothing selected.
    Desk desk({"BACKUP.BAT", "build.bat", "Clean.bat", "network.bat"});
    desk.fake.freeResources = 65;
    formBatch form;
    form.lblPath->setText("/tmp/shot/bat/");
    form.show();
    QVERIFY(QTest::qWaitForWindowActive(&form));
    const QString differences =
        differencesFromGolden(form.grab().toImage(), docsPicture("main-window-192dpi.png"));
    QVERIFY2(differences.isEmpty(), qPrintable(differences));
}

// A file longer than the box opens with its first line at the top, and its lines as high as the
// control font at 192 dpi, twice its 13 pixels at 96.
void TestHighDpi::editorOpensAtItsFirstLine()
{
    Desk desk;
    QByteArray bytes("REM two hundred lines\r\n");
    for (int i = 0; i < 200; ++i)
        bytes += "echo line " + QByteArray::number(i) + "\r\n";
    const QString path = desk.root.filePath("batch/LONG.BAT");
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size());
    file.close();
    formEditor *e = formEditor::ShowForm({.file = path, .description = "two hundred lines"}, false);
    QVERIFY(e);
    QVERIFY(QTest::qWaitForWindowExposed(e));
    QCoreApplication::processEvents();
    platform::TextBox *box = e->txtEdit;
    QCOMPARE(box->verticalScrollBar()->value(), 0);
    QCOMPARE(box->SendScintilla(QsciScintillaBase::SCI_GETFIRSTVISIBLELINE), 0L);
    QCOMPARE(box->SendScintilla(QsciScintillaBase::SCI_TEXTHEIGHT, 0UL), 26L);
    e->close();
    QCoreApplication::processEvents();
}

void TestHighDpi::editorLooksAsPictured()
{
    // docs/editor-window-192dpi.png: the editor of docs/editor-window.png at 192 dpi.
    Desk desk;
    const QString path = desk.root.filePath("batch/NETWORK.BAT");
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly) && file.write(picturedBatchFile()) > 0);
    file.close();
    formEditor *e =
        formEditor::ShowForm({.file = path, .description = "Starts the network"}, false);
    QVERIFY(e);
    showForPicture(e);
    const QString differences =
        differencesFromGolden(e->grab().toImage(), docsPicture("editor-window-192dpi.png"));
    e->close();
    QCoreApplication::processEvents();
    QVERIFY2(differences.isEmpty(), qPrintable(differences));
}

void TestHighDpi::chooserPicturesAndScrollBarAreDoubled_data()
{
    QTest::addColumn<QString>("part");
    for (const char *part : {"open folder", "closed folder", "drive", "a scroll bar"})
        QTest::newRow(part) << QString::fromLatin1(part);
}

void TestHighDpi::chooserPicturesAndScrollBarAreDoubled()
{
    QFETCH(QString, part);
    static QMap<QString, QImage> small, big;
    static QTemporaryDir root;
    if (small.isEmpty()) {
        const QString dir = folderOfFolders(root);
        QProcess at96;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("QT_FONT_DPI"), QStringLiteral("96"));
        at96.setProcessEnvironment(env);
        at96.start(QCoreApplication::applicationFilePath(), {QStringLiteral("--chooser"), dir});
        QVERIFY(at96.waitForFinished(60000));
        QCOMPARE(at96.exitCode(), 0);
        for (const QString &name : chooserParts(dir).keys())
            small.insert(name, QImage(root.filePath(name + QStringLiteral(".png"))));
        big = chooserParts(dir);
    }
    const QImage a = small.value(part), b = big.value(part);
    QVERIFY2(!a.isNull(), "the 96 dpi picture was not written");
    // Something is drawn: more than one colour.
    QSet<QRgb> colours;
    for (int y = 0; y < a.height(); ++y)
        for (int x = 0; x < a.width(); ++x)
            colours.insert(a.pixel(x, y));
    QVERIFY2(colours.size() > 1, qPrintable(part));
    const QString mismatch = pixels::enlargementMismatch(a, b, 2);
    QVERIFY2(mismatch.isEmpty(), qPrintable(part + QStringLiteral(": ") + mismatch));
}

int main(int argc, char *argv[])
{
    platform::prepareDpiScaling();
    // The program's own order: the font read beside the display connection.
    platform::prepareClassicLook();
    QApplication app(argc, argv);
    platform::applyClassicLook(app);
    platform::awaitClassicLook();
    if (argc == 2 && qstrcmp(argv[1], "--layout") == 0) {
        for (const QString &line : layoutLines())
            std::printf("%s\n", qPrintable(line));
        return 0;
    }
    if (argc == 3 && qstrcmp(argv[1], "--chooser") == 0) {
        const QMap<QString, QImage> parts = chooserParts(QString::fromLocal8Bit(argv[2]));
        for (auto it = parts.cbegin(); it != parts.cend(); ++it)
            if (!it.value().save(QDir(QString::fromLocal8Bit(argv[2]))
                                     .filePath(it.key() + QStringLiteral(".png"))))
                return std::fprintf(stderr, "%s not written\n", qPrintable(it.key())), 1;
        return 0;
    }
    TestHighDpi test;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&test, argc, argv);
}

#include "test_high_dpi.moc"
