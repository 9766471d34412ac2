// SPDX-License-Identifier: GPL-3.0-or-later
// The multi-line text box: what it is given is what it gives back, every character, NUL and line
// end included; what is typed or pasted takes its line end; undo, the modified state, pasting, and
// the keys it has.

#include "platform/controls/text_box.h"
#include "platform/files/codepage.h"
#include "platform/look/look.h"

#include <QApplication>
#include <QClipboard>
#include <QMimeData>
#include <QSignalSpy>
#include <QTest>

using platform::TextBox;

namespace {

// Every byte but the line ends, NUL included, then a line end.
QByteArray everyByte()
{
    QByteArray all;
    for (int b = 0; b < 256; ++b) {
        if (b != '\r' && b != '\n')
            all.append(char(b));
    }
    return all + "\r\n";
}

void select(TextBox &box, int from, int length)
{
    box.SendScintilla(QsciScintillaBase::SCI_SETSEL, static_cast<unsigned long>(from), long(from + length));
}

std::optional<QByteArray> text8bit(const TextBox &box)
{
    const std::optional<platform::Bytes8bit> bytes = box.text8bit();
    if (!bytes)
        return std::nullopt;
    return bytes->bytes().toByteArray();
}

} // namespace

Q_DECLARE_METATYPE(std::optional<QByteArray>)

class TestTextBox : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void keepsWhatItIsGiven_data();
    void keepsWhatItIsGiven();
    void asciiBytesAreTheBoxsOwn();
    void selectionAndInsertionKeepEveryCharacter();
    void setTextStartsUndoAndModifiedAfresh();
    void pasteIsPlainTextWithCrLf();
    void typedLineBreaksAreTheBoxsLineEnd_data();
    void typedLineBreaksAreTheBoxsLineEnd();
    void keysOfAPlainTextBoxOnly_data();
    void keysOfAPlainTextBoxOnly();
    void lookFollowsTheWidgetsFontAndPalette();
};

void TestTextBox::initTestCase()
{
    platform::applyClassicLook(*qApp);
}

void TestTextBox::keepsWhatItIsGiven_data()
{
    QTest::addColumn<QString>("given");           // through setText, unless null
    QTest::addColumn<QByteArray>("given8bit");    // otherwise through setText8bit
    QTest::addColumn<QString>("text");
    QTest::addColumn<std::optional<QByteArray>>("bytes");
    const QByteArray all = everyByte();
    QTest::newRow("every byte, 8-bit") << QString() << all << platform::decode8bit(all)
                                       << std::optional<QByteArray>(all);
    QTest::newRow("every byte's character, as text") << platform::decode8bit(all) << QByteArray()
                                                     << platform::decode8bit(all) << std::optional<QByteArray>(all);
    QByteArray bytes0To255;
    for (int b = 0; b < 256; ++b)
        bytes0To255.append(char(b));
    QTest::newRow("every byte 0x00-0xFF, line ends among them")
        << QString() << bytes0To255 << platform::decode8bit(bytes0To255) << std::optional<QByteArray>(bytes0To255);
    QTest::newRow("LF, lone CR and CR LF, 8-bit")
        << QString() << QByteArray("a\nb\rc\r\n\n\rd") << "a\nb\rc\r\n\n\rd"
        << std::optional<QByteArray>("a\nb\rc\r\n\n\rd");
    QTest::newRow("LF, lone CR and the separators, as text")
        << QStringLiteral("a\nb\rc\u2029d\u2028e\r\n") << QByteArray() << "a\nb\rc\nd\ne\r\n"
        << std::optional<QByteArray>("a\nb\rc\nd\ne\r\n");
    QTest::newRow("LF lines, the last without an end") << QString() << QByteArray("@echo off\ndir")
                                                       << "@echo off\ndir" << std::optional<QByteArray>("@echo off\ndir");
    QTest::newRow("a final Ctrl+Z, ESC sequences, a byte-order mark")
        << QString() << QByteArray("\xef\xbb\xbf@echo \x1b[1mon\x1b[0m\r\n\x1a")
        << platform::decode8bit("\xef\xbb\xbf@echo \x1b[1mon\x1b[0m\r\n\x1a")
        << std::optional<QByteArray>("\xef\xbb\xbf@echo \x1b[1mon\x1b[0m\r\n\x1a");
    QTest::newRow("NUL bytes between lines") << QString() << QByteArray("a\0\0b\r\n\0\r\nc", 11)
                                             << QString::fromLatin1("a\0\0b\r\n\0\r\nc", 11)
                                             << std::optional<QByteArray>(QByteArray("a\0\0b\r\n\0\r\nc", 11));
    QTest::newRow("a character without a byte: shown, not saved")
        << QStringLiteral("caf\u00e9 \u03b1\r\n") << QByteArray() << QStringLiteral("caf\u00e9 \u03b1\r\n")
        << std::optional<QByteArray>();
    QTest::newRow("empty") << QString("") << QByteArray() << "" << std::optional<QByteArray>("");
}

void TestTextBox::keepsWhatItIsGiven()
{
    QFETCH(QString, given);
    QFETCH(QByteArray, given8bit);
    QFETCH(QString, text);
    QFETCH(std::optional<QByteArray>, bytes);
    TextBox box;
    if (given.isNull())
        box.setText8bit(given8bit);
    else
        box.setText(given);
    QCOMPARE(box.text(), text);
    QCOMPARE(text8bit(box), bytes);
    if (bytes) {
        const std::optional<QByteArrayView> ascii = box.asciiBytes();
        QCOMPARE(ascii.has_value(), platform::isAscii(*bytes));
        if (ascii)
            QCOMPARE(ascii->toByteArray(), *bytes);
    }
}

// Save writes the box's own buffer when it can: no copy of many megabytes.
void TestTextBox::asciiBytesAreTheBoxsOwn()
{
    TextBox box;
    const QByteArray big = QByteArray("echo a line of a big batch file\r\n").repeated(100000);
    box.setText8bit(big);
    const std::optional<QByteArrayView> first = box.asciiBytes();
    QVERIFY(first);
    QCOMPARE(*first, QByteArrayView(big));
    QVERIFY(first->data() != big.constData());
    QCOMPARE(box.asciiBytes()->data(), first->data());
    // Typed into the middle, the text is still given whole, in order.
    box.SendScintilla(QsciScintillaBase::SCI_GOTOPOS, 5UL);
    box.insertPlainText(QStringLiteral("XY"));
    QCOMPARE(*box.asciiBytes(), QByteArrayView(QByteArray(big).insert(5, "XY")));
    box.SendScintilla(QsciScintillaBase::SCI_GOTOPOS, 0UL);
    box.insertPlainText(QStringLiteral("\u20ac"));
    QVERIFY(!box.asciiBytes());
    QCOMPARE(text8bit(box)->left(3), QByteArray("\x80" "ec"));
}

void TestTextBox::selectionAndInsertionKeepEveryCharacter()
{
    TextBox box;
    box.setText8bit(QByteArray("one\0two\r\nthree\x80\r\n", 17));
    QCOMPARE(box.selectedText(), QString());
    select(box, 2, 9);
    QCOMPARE(box.selectedText(), QString::fromLatin1("e\0two\r\nth", 9));

    // The selection replaced, line breaks made CR LF, a NUL kept, the caret after it.
    box.insertPlainText(QString::fromLatin1("X\nY\0Z", 5));
    QCOMPARE(box.text(), QString::fromLatin1("onX\r\nY\0Zree", 11) + QStringLiteral("\u20ac\r\n"));
    QCOMPARE(box.SendScintilla(QsciScintillaBase::SCI_GETCURRENTPOS), 8L);
    QCOMPARE(box.selectedText(), QString());
    box.insertPlainText(QStringLiteral("!"));
    QCOMPARE(box.text().mid(7, 3), QStringLiteral("Z!r"));

    // Each insertion is one step to undo.
    box.undo();
    box.undo();
    QCOMPARE(box.text(), QString::fromLatin1("one\0two\r\nthree", 14) + QStringLiteral("\u20ac\r\n"));
}

void TestTextBox::setTextStartsUndoAndModifiedAfresh()
{
    TextBox box;
    box.setText(QStringLiteral("first\r\n"));
    box.show();
    QVERIFY(QTest::qWaitForWindowExposed(&box));
    box.setFocus();
    QSignalSpy modification(&box, &TextBox::modificationChanged);
    QTest::keyClicks(&box, "ab");
    QVERIFY(box.isModified());
    QCOMPARE(modification.count(), 1);
    QCOMPARE(box.text(), QStringLiteral("abfirst\r\n"));

    box.setText(QStringLiteral("second\r\n"));
    QVERIFY(!box.isModified());
    QCOMPARE(box.SendScintilla(QsciScintillaBase::SCI_GETCURRENTPOS), 0L);
    QTest::keyClick(&box, Qt::Key_Z, Qt::ControlModifier);
    QCOMPARE(box.text(), QStringLiteral("second\r\n")); // nothing of the first text to undo
    QTest::keyClick(&box, Qt::Key_End);
    QTest::keyClick(&box, Qt::Key_Return);
    QCOMPARE(box.text(), QStringLiteral("second\r\n\r\n")); // Enter makes CR LF
    QTest::keyClick(&box, Qt::Key_Z, Qt::ControlModifier);
    QCOMPARE(box.text(), QStringLiteral("second\r\n"));
    QVERIFY(!box.isModified());
}

// Ctrl-V takes plain text only, its line breaks made CR LF; a NUL goes both ways.
void TestTextBox::pasteIsPlainTextWithCrLf()
{
    TextBox box;
    box.setText(QStringLiteral("ab\r\n"));
    box.show();
    QVERIFY(QTest::qWaitForWindowActive(&box));
    box.setFocus();
    auto *data = new QMimeData;
    data->setHtml(QStringLiteral("<b>bold</b>"));
    data->setText(QString::fromLatin1("x\ny\rz\0w", 7));
    QGuiApplication::clipboard()->setMimeData(data);
    select(box, 1, 0);
    QTest::keyClick(&box, Qt::Key_V, Qt::ControlModifier);
    QCOMPARE(box.text(), QString::fromLatin1("ax\r\ny\r\nz\0wb\r\n", 13));
    select(box, 7, 3);
    QTest::keyClick(&box, Qt::Key_C, Qt::ControlModifier);
    QCOMPARE(QGuiApplication::clipboard()->text(), QString::fromLatin1("z\0w", 3));
    QTest::keyClick(&box, Qt::Key_Insert, Qt::ShiftModifier);
    QCOMPARE(box.text(), QString::fromLatin1("ax\r\ny\r\nz\0wb\r\n", 13));
}

void TestTextBox::typedLineBreaksAreTheBoxsLineEnd_data()
{
    QTest::addColumn<QByteArray>("lineEnd");
    QTest::newRow("CR LF") << QByteArray("\r\n");
    QTest::newRow("LF") << QByteArray("\n");
    QTest::newRow("lone CR") << QByteArray("\r");
}

// Enter, a paste and an insertion break lines with the box's line end; the text's own line ends,
// mixed as they are, stay.
void TestTextBox::typedLineBreaksAreTheBoxsLineEnd()
{
    QFETCH(QByteArray, lineEnd);
    const QString eol = QString::fromLatin1(lineEnd);
    TextBox box;
    box.setLineEnd(lineEnd);
    QCOMPARE(box.lineEnd(), QByteArrayView(lineEnd));
    box.setText8bit("a\nb\r\nc\rd");
    box.show();
    QVERIFY(QTest::qWaitForWindowActive(&box));
    box.setFocus();
    QTest::keyClick(&box, Qt::Key_End); // after "a"
    QTest::keyClick(&box, Qt::Key_Return);
    QCOMPARE(box.text(), "a" + eol + "\nb\r\nc\rd");
    auto *data = new QMimeData;
    data->setText(QStringLiteral("x\ny\r\nz\rw"));
    QGuiApplication::clipboard()->setMimeData(data);
    QTest::keyClick(&box, Qt::Key_V, Qt::ControlModifier);
    const QString pasted = "x" + eol + "y" + eol + "z" + eol + "w";
    QCOMPARE(box.text(), "a" + eol + pasted + "\nb\r\nc\rd");
    box.SendScintilla(QsciScintillaBase::SCI_DOCUMENTEND);
    box.insertPlainText(QStringLiteral("\r\ne"));
    QCOMPARE(box.text(), "a" + eol + pasted + "\nb\r\nc\rd" + eol + "e");
    QCOMPARE(text8bit(box), std::optional<QByteArray>(box.text().toLatin1()));
}

void TestTextBox::keysOfAPlainTextBoxOnly_data()
{
    QTest::addColumn<int>("key");
    QTest::addColumn<int>("modifiers");
    QTest::addColumn<QString>("text");
    const QString unchanged = QStringLiteral("abc\r\ndEf\r\n");
    const int ctrl = Qt::ControlModifier, ctrlShift = Qt::ControlModifier | Qt::ShiftModifier;
    // Scintilla's line and case commands, which a plain text box does not have.
    QTest::newRow("Ctrl+L") << int(Qt::Key_L) << ctrl << unchanged;
    QTest::newRow("Ctrl+Shift+L") << int(Qt::Key_L) << ctrlShift << unchanged;
    QTest::newRow("Ctrl+D") << int(Qt::Key_D) << ctrl << unchanged;
    QTest::newRow("Ctrl+T") << int(Qt::Key_T) << ctrl << unchanged;
    QTest::newRow("Ctrl+U") << int(Qt::Key_U) << ctrl << unchanged;
    QTest::newRow("Alt+Shift+Up, then Delete") << int(Qt::Key_Up) << int(Qt::AltModifier | Qt::ShiftModifier)
                                                 << "abc\r\ndf\r\n";
    // What it has: deleting, cutting, undo.
    QTest::newRow("Delete") << int(Qt::Key_Delete) << 0 << "abc\r\ndf\r\n";
    QTest::newRow("Ctrl+X") << int(Qt::Key_X) << ctrl << "abc\r\ndf\r\n";
}

// With the "E" of the second line selected.
void TestTextBox::keysOfAPlainTextBoxOnly()
{
    QFETCH(int, key);
    QFETCH(int, modifiers);
    QFETCH(QString, text);
    TextBox box;
    box.setText(QStringLiteral("abc\r\ndEf\r\n"));
    box.show();
    QVERIFY(QTest::qWaitForWindowActive(&box));
    box.setFocus();
    select(box, 6, 1);
    QTest::keyClick(&box, Qt::Key(key), Qt::KeyboardModifiers(modifiers));
    if (modifiers & Qt::AltModifier) // a selection, not a rectangle: Delete takes what it held
        QTest::keyClick(&box, Qt::Key_Delete);
    QCOMPARE(box.text(), text);
}

// The form gives a control its font and colours as any widget's; Scintilla draws with its own.
void TestTextBox::lookFollowsTheWidgetsFontAndPalette()
{
    TextBox box;
    box.setText(QStringLiteral("text\r\n"));
    box.setFont(platform::controlFont(8.25, false));
    QPalette p = box.palette();
    p.setColor(QPalette::Base, QColor(10, 20, 30));
    p.setColor(QPalette::Text, QColor(200, 210, 220));
    box.setPalette(p);
    box.resize(200, 100);
    QCOMPARE(box.paper(), QColor(10, 20, 30));
    QCOMPARE(box.color(), QColor(200, 210, 220));
    char family[256] = {};
    box.SendScintilla(QsciScintillaBase::SCI_STYLEGETFONT, static_cast<unsigned long>(QsciScintillaBase::STYLE_DEFAULT),
                      static_cast<void *>(family));
    QCOMPARE(QString::fromUtf8(family), platform::controlFont(8.25, false).family());
    for (int margin = 0; margin < 5; ++margin)
        QCOMPARE(box.marginWidth(margin), 0);
    QCOMPARE(box.wrapMode(), TextBox::WrapNone);
    const QImage shot = box.viewport()->grab().toImage();
    QCOMPARE(shot.pixelColor(shot.width() - 3, shot.height() - 3), QColor(10, 20, 30));
}

QTEST_MAIN(TestTextBox)
#include "test_text_box.moc"
