// SPDX-License-Identifier: GPL-3.0-or-later
// The multi-line text box: what it is given is what it gives back, every character, NUL and line
// end included; what is typed or pasted takes its line end; undo, the modified state, pasting, and
// the keys it has.

#include "platform/controls/text_box.h"
#include "platform/files/codepage.h"
#include "platform/look/look.h"

#include <QApplication>
#include <QClipboard>
#include <QDir>
#include <QMimeData>
#include <QSignalSpy>
#include <QPlainTextEdit>
#include <QScrollBar>
#include <QTest>

using platform::TextBox;

namespace {

// Every byte but the line ends, NUL included, then a line end.
QByteArray everyByte()
{
    // CR and LF are left out of the loop because the box turns a lone one into CR LF, and the
    // bytes would not come back as given. As the pair at the end they do, so all 256 values are
    // covered.
    QByteArray all;
    for (int b = 0; b < 256; ++b) {
        if (b != '\r' && b != '\n')
            all.append(char(b));
    }
    return all + "\r\n";
}

void select(TextBox &box, int from, int length)
{
    box.SendScintilla(QsciScintillaBase::SCI_SETSEL, static_cast<unsigned long>(from),
                      long(from + length));
}

std::optional<QByteArray> text8bit(const TextBox &box)
{
    const std::optional<platform::Bytes8bit> bytes = box.text8bit();
    // No value means that some character has no byte in the 8-bit code page. This is kept apart
    // from an empty text, which gives an empty array.
    if (!bytes)
        return std::nullopt;
    // A copy that owns its bytes, since the local result they are viewed through ends with this
    // function.
    return bytes->bytes().toByteArray();
}

} // namespace

// The "bytes" column of keepsWhatItIsGiven_data holds this type.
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
    void caretKeysOfAPlainTextBox_data();
    void caretKeysOfAPlainTextBox();
    void mouseAndWheelOfAPlainTextBox();
    void lookFollowsTheWidgetsFontAndPalette();
    void drawsAsThePlainTextBox_data();
    void drawsAsThePlainTextBox();
    void selectedLineEndTakesNoCell();
};

void TestTextBox::initTestCase()
{
    // Qt Test calls this slot once before the others, so the look is in place before any box is
    // made.
    platform::applyClassicLook(*qApp);
}

void TestTextBox::keepsWhatItIsGiven_data()
{
    QTest::addColumn<QString>("given");        // through setText, unless null
    QTest::addColumn<QByteArray>("given8bit"); // otherwise through setText8bit
    QTest::addColumn<QString>("text");
    QTest::addColumn<std::optional<QByteArray>>("bytes");
    const QByteArray all = everyByte();
    QTest::newRow("every byte, 8-bit")
        << QString() << all << platform::decode8bit(all) << std::optional<QByteArray>(all);
    QTest::newRow("every byte's character, as text")
        << platform::decode8bit(all) << QByteArray() << platform::decode8bit(all)
        << std::optional<QByteArray>(all);
    QByteArray bytes0To255;
    for (int b = 0; b < 256; ++b)
        bytes0To255.append(char(b));
    QTest::newRow("every byte 0x00-0xFF, line ends among them")
        << QString() << bytes0To255 << platform::decode8bit(bytes0To255)
        << std::optional<QByteArray>(bytes0To255);
    QTest::newRow("LF, lone CR and CR LF, 8-bit")
        << QString() << QByteArray("a\nb\rc\r\n\n\rd") << "a\nb\rc\r\n\n\rd"
        << std::optional<QByteArray>("a\nb\rc\r\n\n\rd");
    QTest::newRow("LF, lone CR and the separators, as text")
        << QStringLiteral("a\nb\rc\u2029d\u2028e\r\n") << QByteArray() << "a\nb\rc\nd\ne\r\n"
        << std::optional<QByteArray>("a\nb\rc\nd\ne\r\n");
    QTest::newRow("LF lines, the last without an end")
        << QString() << QByteArray("@echo off\ndir") << "@echo off\ndir"
        << std::optional<QByteArray>("@echo off\ndir");
    QTest::newRow("a final Ctrl+Z, ESC sequences, a byte-order mark")
        << QString() << QByteArray("\xef\xbb\xbf@echo \x1b[1mon\x1b[0m\r\n\x1a")
        << platform::decode8bit("\xef\xbb\xbf@echo \x1b[1mon\x1b[0m\r\n\x1a")
        << std::optional<QByteArray>("\xef\xbb\xbf@echo \x1b[1mon\x1b[0m\r\n\x1a");
    QTest::newRow("NUL bytes between lines")
        << QString() << QByteArray("a\0\0b\r\n\0\r\nc", 11)
        << QString::fromLatin1("a\0\0b\r\n\0\r\nc", 11)
        << std::optional<QByteArray>(QByteArray("a\0\0b\r\n\0\r\nc", 11));
    QTest::newRow("a character without a byte: shown, not saved")
        << QStringLiteral("caf\u00e9 \u03b1\r\n") << QByteArray()
        << QStringLiteral("caf\u00e9 \u03b1\r\n") << std::optional<QByteArray>();
    QTest::newRow("empty") << QString("") << QByteArray() << "" << std::optional<QByteArray>("");
}

void TestTextBox::keepsWhatItIsGiven()
{
    QFETCH(QString, given);
    QFETCH(QByteArray, given8bit);
    QFETCH(QString, text);
    QFETCH(std::optional<QByteArray>, bytes);
    TextBox box;
    // Null, not empty, is the sign for the 8-bit way.
    if (given.isNull())
        box.setText8bit(given8bit);
    else
        box.setText(given);
    QCOMPARE(box.text(), text);
    QCOMPARE(text8bit(box), bytes);
    if (bytes) {
        const std::optional<QByteArrayView> ascii = box.asciiBytes();
        // The box gives out its own bytes exactly when the whole text is ASCII. Only then are they
        // the same as the bytes to save.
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
    QCOMPARE(text8bit(box)->left(3), QByteArray("\x80"
                                                "ec"));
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
    QCOMPARE(box.text(),
             QString::fromLatin1("one\0two\r\nthree", 14) + QStringLiteral("\u20ac\r\n"));
}

void TestTextBox::setTextStartsUndoAndModifiedAfresh()
{
    TextBox box;
    box.setText(QStringLiteral("first\r\n"));
    box.show();
    QVERIFY(QTest::qWaitForWindowExposed(&box));
    box.setFocus();
    // Made after the first setText, so that only what the typing causes is counted.
    QSignalSpy modification(&box, &TextBox::modificationChanged);
    QTest::keyClicks(&box, "ab");
    QVERIFY(box.isModified());
    // Two characters were typed, but the state changed once, from unmodified to modified.
    QCOMPARE(modification.count(), 1);
    QCOMPARE(box.text(), QStringLiteral("abfirst\r\n"));

    box.setText(QStringLiteral("second\r\n"));
    QVERIFY(!box.isModified());
    // The caret is back at the start. The End key below relies on this to reach the end of
    // "second".
    QCOMPARE(box.SendScintilla(QsciScintillaBase::SCI_GETCURRENTPOS), 0L);
    QTest::keyClick(&box, Qt::Key_Z, Qt::ControlModifier);
    QCOMPARE(box.text(), QStringLiteral("second\r\n")); // nothing of the first text to undo
    QTest::keyClick(&box, Qt::Key_End);
    QTest::keyClick(&box, Qt::Key_Return);
    QCOMPARE(box.text(), QStringLiteral("second\r\n\r\n")); // Enter makes CR LF
    QTest::keyClick(&box, Qt::Key_Z, Qt::ControlModifier);
    QCOMPARE(box.text(), QStringLiteral("second\r\n"));
    // Undoing back to the text as it was set also clears the modified state.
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
    // The clipboard takes ownership with setMimeData, so the object is not deleted here.
    auto *data = new QMimeData;
    // The HTML says something different from the plain text, so a paste that used it would show.
    data->setHtml(QStringLiteral("<b>bold</b>"));
    data->setText(QString::fromLatin1("x\ny\rz\0w", 7));
    QGuiApplication::clipboard()->setMimeData(data);
    // Nothing is selected, the caret only goes between "a" and "b".
    select(box, 1, 0);
    QTest::keyClick(&box, Qt::Key_V, Qt::ControlModifier);
    QCOMPARE(box.text(), QString::fromLatin1("ax\r\ny\r\nz\0wb\r\n", 13));
    // The pasted line breaks take two positions each, so "z" is at 7: "ax", CR LF, "y" and CR LF
    // come before it.
    select(box, 7, 3);
    QTest::keyClick(&box, Qt::Key_C, Qt::ControlModifier);
    QCOMPARE(QGuiApplication::clipboard()->text(), QString::fromLatin1("z\0w", 3));
    // The copied text is pasted over the selection it came from. The text stays the same only if
    // the NUL survived both copying and pasting.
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
    QTest::newRow("Alt+Shift+Up, then Delete")
        << int(Qt::Key_Up) << int(Qt::AltModifier | Qt::ShiftModifier) << "abc\r\ndf\r\n";
    // Held with Ctrl or Alt, a key types nothing: Scintilla typed the key's text when no command
    // took it.
    const int alt = Qt::AltModifier, keypad = Qt::KeypadModifier;
    QTest::newRow("Ctrl+=") << int(Qt::Key_Equal) << ctrl << unchanged;
    QTest::newRow("Ctrl++") << int(Qt::Key_Plus) << ctrlShift << unchanged;
    QTest::newRow("Ctrl+,") << int(Qt::Key_Comma) << ctrl << unchanged;
    QTest::newRow("Ctrl+.") << int(Qt::Key_Period) << ctrl << unchanged;
    QTest::newRow("Ctrl+;") << int(Qt::Key_Semicolon) << ctrl << unchanged;
    QTest::newRow("Ctrl+'") << int(Qt::Key_Apostrophe) << ctrl << unchanged;
    QTest::newRow("Ctrl+1") << int(Qt::Key_1) << ctrl << unchanged;
    QTest::newRow("Ctrl+keypad 1") << int(Qt::Key_1) << (ctrl | keypad) << unchanged;
    QTest::newRow("Ctrl+keypad +") << int(Qt::Key_Plus) << (ctrl | keypad) << unchanged;
    QTest::newRow("Ctrl+Shift+U") << int(Qt::Key_U) << ctrlShift << unchanged;
    QTest::newRow("Alt+x") << int(Qt::Key_X) << alt << unchanged;
    QTest::newRow("Ctrl+Alt+q") << int(Qt::Key_Q) << (ctrl | alt) << unchanged;
    // Qt's own X11 keys of other habits: delete a character, delete to the line's end.
    QTest::newRow("Ctrl+D") << int(Qt::Key_D) << ctrl << unchanged;
    QTest::newRow("Ctrl+K") << int(Qt::Key_K) << ctrl << unchanged;
    QTest::newRow("Backspace") << int(Qt::Key_Backspace) << 0 << "abc\r\ndf\r\n";
    // Tab types a tab over the selection.
    QTest::newRow("Tab") << int(Qt::Key_Tab) << 0 << "abc\r\nd\tf\r\n";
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
    if (modifiers
        == (Qt::AltModifier
            | Qt::ShiftModifier)) // a selection, not a rectangle: Delete takes what it held
        QTest::keyClick(&box, Qt::Key_Delete);
    QCOMPARE(box.text(), text);
}

void TestTextBox::caretKeysOfAPlainTextBox_data()
{
    QTest::addColumn<QString>("keys");
    QTest::addColumn<QString>("text"); // "|" typed after the keys
    const char *const stays = "abc\r\n   dE|f ghi\r\nxyz";
    const struct {
        const char *keys, *text;
    } rows[] = {
        // Column 0, however often, not the first non-blank.
        {"Home", "abc\r\n|   dEf ghi\r\nxyz"},
        {"Home, Home", "abc\r\n|   dEf ghi\r\nxyz"},
        {"Shift+Home", "abc\r\n|f ghi\r\nxyz"},
        {"End", "abc\r\n   dEf ghi|\r\nxyz"},
        {"Ctrl+Home", "|abc\r\n   dEf ghi\r\nxyz"},
        {"Ctrl+End", "abc\r\n   dEf ghi\r\nxyz|"},
        {"Ctrl+Right", "abc\r\n   dEf |ghi\r\nxyz"},
        {"Ctrl+Left", "abc\r\n   |dEf ghi\r\nxyz"},
        {"Ctrl+Shift+Left", "abc\r\n   |f ghi\r\nxyz"},
        {"Up", "abc|\r\n   dEf ghi\r\nxyz"},
        {"Shift+Down", "abc\r\n   dE|"},
        {"Ctrl+A", "|"},
        {"Ctrl+Backspace", "abc\r\n   |f ghi\r\nxyz"},
        {"Ctrl+Delete", "abc\r\n   dE|ghi\r\nxyz"},
        {"Ctrl+E", "abc\r\n   dE|f ghi\r\nxyz"},
        // Undo brings the "f" back, the caret after it; redo takes it again.
        {"Delete, Alt+Backspace", "abc\r\n   dEf| ghi\r\nxyz"},
        {"Delete, Ctrl+Z, Ctrl+Y", "abc\r\n   dE| ghi\r\nxyz"},
        {"Delete, Ctrl+Z, Ctrl+Shift+Z", "abc\r\n   dE| ghi\r\nxyz"},
        // Insert does not switch to typing over.
        {"Insert", "abc\r\n   dE|f ghi\r\nxyz"},
        // Scintilla's paragraph, word-part, display-line, rectangle and line-deleting keys.
        {"Ctrl+[", stays},
        {"Ctrl+]", stays},
        {"Ctrl+/", stays},
        {"Ctrl+\\", stays},
        {"Alt+Home", stays},
        {"Alt+End", stays},
        {"Alt+Shift+Left", stays},
        {"Ctrl+Shift+Backspace", stays},
        {"Ctrl+Shift+Delete", stays},
        {"Escape", stays},
    };
    for (const auto &row : rows)
        QTest::newRow(row.keys) << QString::fromLatin1(row.keys) << QString::fromLatin1(row.text);
}

// From between "E" and "f" of the second line.
void TestTextBox::caretKeysOfAPlainTextBox()
{
    QFETCH(QString, keys);
    QFETCH(QString, text);
    TextBox box;
    box.setText(QStringLiteral("abc\r\n   dEf ghi\r\nxyz"));
    box.show();
    QVERIFY(QTest::qWaitForWindowActive(&box));
    box.setFocus();
    select(box, 10, 0);
    const QKeySequence sequence(keys);
    QVERIFY(!sequence.isEmpty());
    for (int i = 0; i < sequence.count(); ++i)
        QTest::keyClick(&box, sequence[i].key(), sequence[i].keyboardModifiers());
    QTest::keyClicks(&box, "|");
    QCOMPARE(box.text(), text);
}

// Ctrl with a drag selects characters, not a rectangle; Ctrl with the wheel scrolls, not zooms.
void TestTextBox::mouseAndWheelOfAPlainTextBox()
{
    TextBox box;
    box.setFont(platform::controlFont(8.25, false));
    QString text;
    for (int i = 0; i < 100; ++i)
        text += QStringLiteral("line %1 of the text\r\n").arg(i, 3, 10, QLatin1Char('0'));
    box.setText(text);
    box.resize(300, 200);
    box.show();
    QVERIFY(QTest::qWaitForWindowExposed(&box));
    const auto at = [&box](long position) {
        return QPoint(
            int(box.SendScintilla(QsciScintillaBase::SCI_POINTXFROMPOSITION, 0UL, position)),
            int(box.SendScintilla(QsciScintillaBase::SCI_POINTYFROMPOSITION, 0UL, position)) + 4);
    };
    // From "ne 000" on the first line to "line 0" on the third, the stream between.
    QWidget *area = box.viewport();
    const long from = 2, to = 2 * 22 + 6;
    QTest::mousePress(area, Qt::LeftButton, Qt::ControlModifier, at(from));
    QMouseEvent move(QEvent::MouseMove, at(to), area->mapToGlobal(at(to)), Qt::NoButton,
                     Qt::LeftButton, Qt::ControlModifier);
    QApplication::sendEvent(area, &move);
    QTest::mouseRelease(area, Qt::LeftButton, Qt::ControlModifier, at(to));
    QCOMPARE(box.SendScintilla(QsciScintillaBase::SCI_GETSELECTIONS), 1L);
    QCOMPARE(box.SendScintilla(QsciScintillaBase::SCI_GETSELECTIONMODE),
             long(QsciScintillaBase::SC_SEL_STREAM));
    QCOMPARE(box.selectedText(), text.mid(from, to - from));

    QWheelEvent wheel(QPointF(50, 50), area->mapToGlobal(QPointF(50, 50)), QPoint(),
                      QPoint(0, -120), Qt::NoButton, Qt::ControlModifier, Qt::NoScrollPhase, false);
    QApplication::sendEvent(area, &wheel);
    QCOMPARE(box.SendScintilla(QsciScintillaBase::SCI_GETZOOM), 0L);
    QVERIFY(box.verticalScrollBar()->value() > 0);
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
    box.SendScintilla(QsciScintillaBase::SCI_STYLEGETFONT,
                      static_cast<unsigned long>(QsciScintillaBase::STYLE_DEFAULT),
                      static_cast<void *>(family));
    QCOMPARE(QString::fromUtf8(family), platform::controlFont(8.25, false).family());
    for (int margin = 0; margin < 5; ++margin)
        QCOMPARE(box.marginWidth(margin), 0);
    QCOMPARE(box.wrapMode(), TextBox::WrapNone);
    const QImage shot = box.viewport()->grab().toImage();
    QCOMPARE(shot.pixelColor(shot.width() - 3, shot.height() - 3), QColor(10, 20, 30));
}

void TestTextBox::drawsAsThePlainTextBox_data()
{
    QTest::addColumn<QString>("text");
    QByteArray codePage;
    for (int b = 0x80; b < 0x100; ++b)
        codePage.append(char(b)).append(b % 32 == 31 ? "\n" : "");
    QTest::newRow("ASCII") << QStringLiteral(
        "@ECHO OFF\nset PATH=C:\\DOS;%PATH%\n  goto end\n:end");
    QTest::newRow("the code page's characters") << platform::decode8bit(codePage);
    // ESC, BEL, NUL and a final Ctrl+Z, as batch files hold them.
    QTest::newRow("control characters")
        << QString::fromLatin1("echo \x1b[1mbold\x1b[0m\x07\nnul \0 here\nend\x1a", 38);
    QTest::newRow("a long line") << QString(300, QLatin1Char('x')) + QStringLiteral("\nnext");
}

// Line for line and pixel for pixel as Qt's plain text box draws the same text in the same font:
// line pitch, the gap above the first line, and every character, control characters included.
void TestTextBox::drawsAsThePlainTextBox()
{
    QFETCH(QString, text);
    const QFont font = platform::controlFont(8.25, false);
    QPlainTextEdit plain;
    plain.setLineWrapMode(QPlainTextEdit::NoWrap);
    plain.setPlainText(text);
    TextBox box;
    box.setText(text);
    for (QAbstractScrollArea *area :
         {static_cast<QAbstractScrollArea *>(&plain), static_cast<QAbstractScrollArea *>(&box)}) {
        area->setFont(font);
        area->setFrameStyle(QFrame::StyledPanel | QFrame::Sunken);
        area->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        area->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        area->setFocusPolicy(Qt::NoFocus); // no caret
        area->resize(300, 100);
        area->show();
        QVERIFY(QTest::qWaitForWindowExposed(area));
    }
    QImage expected = plain.grab().toImage().convertToFormat(QImage::Format_RGB32);
    QImage actual = box.grab().toImage().convertToFormat(QImage::Format_RGB32);
    // Scintilla draws no text into the last pixel column of its area: a character cut by the
    // frame there loses that column.
    const int lastColumn = box.viewport()->geometry().right();
    for (QImage *image : {&expected, &actual}) {
        for (int y = 0; y < image->height(); ++y)
            image->setPixel(lastColumn, y, qRgb(255, 0, 255));
    }
    if (actual != expected) {
        expected.save(QDir::temp().filePath("text_box-plain.png"));
        actual.save(QDir::temp().filePath("text_box-actual.png"));
    }
    QVERIFY2(actual == expected,
             "drawn otherwise than the plain text box: see text_box-*.png in the temporary folder");
}

// A selection that takes in a line's end shows no cell after the line's last character.
void TestTextBox::selectedLineEndTakesNoCell()
{
    TextBox box;
    box.setFont(platform::controlFont(8.25, false));
    box.setText(QStringLiteral("ab\r\ncd\r\nef"));
    box.setFocusPolicy(Qt::NoFocus);
    box.resize(200, 100);
    box.show();
    QVERIFY(QTest::qWaitForWindowExposed(&box));
    const QImage none = box.viewport()->grab().toImage();
    select(box, 0, 2);
    const QImage characters = box.viewport()->grab().toImage();
    QVERIFY(characters != none);
    select(box, 0, 4);
    QCOMPARE(box.viewport()->grab().toImage(), characters);

    // Over two lines: after "cd" only the paper.
    select(box, 1, 7);
    const QImage shot = box.viewport()->grab().toImage();
    const int right = int(box.SendScintilla(QsciScintillaBase::SCI_POINTXFROMPOSITION, 0UL, 6L));
    const int top = int(box.SendScintilla(QsciScintillaBase::SCI_POINTYFROMPOSITION, 0UL, 6L));
    const int pitch = int(box.SendScintilla(QsciScintillaBase::SCI_TEXTHEIGHT, 0UL));
    QCOMPARE(pitch, box.fontMetrics().height());
    QCOMPARE(shot.pixelColor(right - 1, top),
             box.palette().color(QPalette::Highlight)); // above the "d"
    for (int y = top; y < top + pitch; ++y) {
        for (int x = right; x < shot.width(); ++x)
            QCOMPARE(shot.pixelColor(x, y), box.paper());
    }
}

QTEST_MAIN(TestTextBox)
#include "test_text_box.moc"
