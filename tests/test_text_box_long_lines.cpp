// SPDX-License-Identifier: GPL-3.0-or-later
// A very long line in the text box: shown in pieces no longer than longLinePiece characters, it
// gives back every byte as it was given, through the clipboard, undo and redo as well; a break
// between pieces is nothing to the keys that move and delete, and no text from outside can bring
// one in.

#include "platform/controls/text_box.h"
#include "platform/controls/text_box_long_lines.h"
#include "platform/files/codepage.h"

#include <QApplication>
#include <QClipboard>
#include <QKeyEvent>
#include <QMimeData>
#include <QTest>

using platform::longLinePiece;
using platform::TextBox;
using Sci = QsciScintillaBase;

namespace {

// Pasting and dropping as the box is given them.
class Box : public TextBox {
public:
    using TextBox::fromMimeData;
};

long send(const TextBox &box, unsigned int message, unsigned long w = 0, long l = 0)
{
    return box.SendScintilla(message, w, l);
}

QByteArray bytesOf(const TextBox &box)
{
    const std::optional<platform::Bytes8bit> bytes = box.text8bit();
    return bytes ? bytes->bytes().toByteArray() : QByteArray("(not in the code page)");
}

// The longest of the box's own lines, in characters.
long longestLine(const TextBox &box)
{
    long longest = 0;
    for (long line = 0; line < send(box, Sci::SCI_GETLINECOUNT); ++line) {
        const long start = send(box, Sci::SCI_POSITIONFROMLINE, static_cast<unsigned long>(line));
        const long end = send(box, Sci::SCI_GETLINEENDPOSITION, static_cast<unsigned long>(line));
        longest = std::max(
            longest, send(box, Sci::SCI_COUNTCHARACTERS, static_cast<unsigned long>(start), end));
    }
    return longest;
}

// Letters a to z over and over: every place in the line tells where it is.
QByteArray letters(qsizetype size)
{
    QByteArray bytes(size, Qt::Uninitialized);
    for (qsizetype i = 0; i < size; ++i)
        bytes[i] = char('a' + i % 26);
    return bytes;
}

QByteArray commandLine(qsizetype size)
{
    const QByteArray words("copy %1 a:\\backup & ");
    QByteArray line("echo ");
    while (line.size() < size)
        line += words;
    return line;
}

void select(TextBox &box, long anchor, long caret)
{
    send(box, Sci::SCI_SETSEL, static_cast<unsigned long>(anchor), caret);
}

} // namespace

class TestTextBoxLongLines : public QObject {
    Q_OBJECT

private slots:
    void piecesKeepEveryByte_data();
    void piecesKeepEveryByte();
    void piecesRunOnAcrossSlices_data();
    void piecesRunOnAcrossSlices();
    void clipboardUndoAndRedoAcrossABreak();
    void pasteOfALongLineIsShownInPieces();
    void keysStepOverABreak_data();
    void keysStepOverABreak();
    void lineSeparatorsFromOutsideAreLineEnds();
};

void TestTextBoxLongLines::piecesKeepEveryByte_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<long>("lines"); // the box's own, pieces included
    const QByteArray line = commandLine(1 << 20);
    const long pieces = long((line.size() + longLinePiece - 1) / longLinePiece);
    QTest::newRow("one line of 1 MB, no line end") << line << pieces;
    QTest::newRow("one line of 1 MB, CR LF") << line + "\r\n" << pieces + 1;
    // Two UTF-8 bytes each in the box: pieces counted in characters, never cut in one.
    QByteArray accents;
    while (accents.size() < 300000)
        accents += "\xe9\x80\x81 caf\xe9 ";
    const long accentPieces = long((accents.size() + longLinePiece - 1) / longLinePiece);
    QTest::newRow("code page characters") << accents << accentPieces;
    QTest::newRow("long lines among short ones")
        << "@echo off\nREM Two long ones\n" + line + "\necho between\n" + accents + "\n"
        << 2 + pieces + 1 + accentPieces + 1;
    QTest::newRow("a lone CR between long lines")
        << letters(2 * longLinePiece + 100) + "\r" + letters(longLinePiece + 1) << 3L + 2L;
    QTest::newRow("exactly a piece") << letters(longLinePiece) + "\r\n" << 2L;
    QTest::newRow("a piece and one more") << letters(longLinePiece + 1) + "\r\n" << 3L;
}

// Loaded, saved unchanged and read as text: what came in, in pieces no longer than the bound.
void TestTextBoxLongLines::piecesKeepEveryByte()
{
    QFETCH(QByteArray, bytes);
    QFETCH(long, lines);
    TextBox box;
    box.setText8bit(bytes);
    QCOMPARE(send(box, Sci::SCI_GETLINECOUNT), lines);
    QVERIFY(longestLine(box) <= longLinePiece);
    QVERIFY(bytesOf(box) == bytes);
    QVERIFY(box.text() == platform::decode8bit(bytes));
    QVERIFY(!box.isModified());
    // The same through a QString.
    TextBox again;
    again.setText(platform::decode8bit(bytes));
    QVERIFY(bytesOf(again) == bytes);
    QCOMPARE(send(again, Sci::SCI_GETLINECOUNT), lines);
}

void TestTextBoxLongLines::piecesRunOnAcrossSlices_data()
{
    QTest::addColumn<QByteArray>("bytes");
    // Slices are 4 MiB: a line of 9 MiB crosses two boundaries.
    const qsizetype size = 9 << 20;
    QTest::newRow("from the file's start: a slice ends where a piece does")
        << letters(size) + "\r\n";
    QTest::newRow("after short lines: a slice ends inside a piece")
        << "@echo off\r\nREM Long\r\n" + commandLine(size) + "\r\necho after\r\n";
    QByteArray accents("echo ");
    while (accents.size() < size)
        accents += "caf\xe9 \xe0 l\x92\xe9t\xe9 ";
    // Two UTF-8 bytes each: cut between characters, counted in characters.
    QTest::newRow("code page characters, no last line end") << "REM x\n" + accents;
    QTest::newRow("two long lines, a lone CR between")
        << commandLine(5 << 20) + "\r" + letters(size) + "\n";
}

// Loaded a slice at a time: every piece but a line's last is exactly the bound, across the
// slices' boundaries too, and the bytes come back as they went in.
void TestTextBoxLongLines::piecesRunOnAcrossSlices()
{
    QFETCH(QByteArray, bytes);
    TextBox box;
    bool loaded = false;
    box.loadInSlices(platform::utf8From8bit(bytes), [&] { loaded = true; });
    QVERIFY(!loaded);
    QTRY_VERIFY_WITH_TIMEOUT(loaded, 60000);
    const long lines = send(box, Sci::SCI_GETLINECOUNT);
    long broken = 0;
    for (long line = 0; line < lines; ++line) {
        const long start = send(box, Sci::SCI_POSITIONFROMLINE, static_cast<unsigned long>(line));
        const long end = send(box, Sci::SCI_GETLINEENDPOSITION, static_cast<unsigned long>(line));
        const long chars =
            send(box, Sci::SCI_COUNTCHARACTERS, static_cast<unsigned long>(start), end);
        const bool byBreak = char(send(box, Sci::SCI_GETCHARAT, static_cast<unsigned long>(end)))
                             == platform::displayBreak[0];
        if (byBreak) {
            ++broken;
            if (chars != longLinePiece)
                QFAIL(qPrintable(QStringLiteral("line %1: %2 characters").arg(line).arg(chars)));
        } else if (chars > longLinePiece) {
            QFAIL(qPrintable(QStringLiteral("line %1: %2 characters").arg(line).arg(chars)));
        }
    }
    QVERIFY(broken > 2 * 1024);
    QVERIFY(bytesOf(box) == bytes);
    QVERIFY(!box.isModified());
    // A large Save's way: the box's bytes with their breaks, taken out elsewhere.
    QVERIFY(platform::utf8To8bit(platform::withoutDisplayBreaks(box.shownBytes())) == bytes);
}

void TestTextBoxLongLines::clipboardUndoAndRedoAcrossABreak()
{
    const QByteArray line = letters(3 * longLinePiece) + "\r\necho done\r\n";
    TextBox box;
    box.setText8bit(line);
    // From 100 before the first break to 100 after it (the break is 3 bytes in the box).
    const long from = longLinePiece - 100;
    const long to = longLinePiece + platform::displayBreakSize + 100;
    const QByteArray taken = line.mid(from, 200);
    const QByteArray rest = line.left(from) + line.mid(from + 200);
    select(box, from, to);
    QCOMPARE(box.selectedText(), platform::decode8bit(taken));
    QTest::keyClick(&box, Qt::Key_C, Qt::ControlModifier);
    QCOMPARE(QGuiApplication::clipboard()->text(), platform::decode8bit(taken));
    QTest::keyClick(&box, Qt::Key_X, Qt::ControlModifier);
    QVERIFY(bytesOf(box) == rest);
    QTest::keyClick(&box, Qt::Key_Z, Qt::ControlModifier);
    QVERIFY(bytesOf(box) == line);
    QVERIFY(!box.isModified());
    QTest::keyClick(&box, Qt::Key_Y, Qt::ControlModifier);
    QVERIFY(bytesOf(box) == rest);
    // Pasted back where it was: the line as it was, still in pieces.
    QTest::keyClick(&box, Qt::Key_V, Qt::ControlModifier);
    QVERIFY(bytesOf(box) == line);
    QVERIFY(longestLine(box) <= 2 * longLinePiece);
    // Undone and redone over and over, no break becomes a line end nor gets lost.
    for (int i = 0; i < 3; ++i) {
        QTest::keyClick(&box, Qt::Key_Z, Qt::ControlModifier);
        QVERIFY(bytesOf(box) == rest);
        QTest::keyClick(&box, Qt::Key_Z, Qt::ControlModifier);
        QVERIFY(bytesOf(box) == line);
        QTest::keyClick(&box, Qt::Key_Y, Qt::ControlModifier);
        QTest::keyClick(&box, Qt::Key_Y, Qt::ControlModifier);
        QVERIFY(bytesOf(box) == line);
    }
    QCOMPARE(send(box, Sci::SCI_GETLINECOUNT), 3L + 2L);
    // All of it selected and copied: the whole text, no break in it.
    QTest::keyClick(&box, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClick(&box, Qt::Key_C, Qt::ControlModifier);
    QCOMPARE(QGuiApplication::clipboard()->text(), platform::decode8bit(line));
}

void TestTextBoxLongLines::pasteOfALongLineIsShownInPieces()
{
    const QByteArray line = commandLine(200000) + "\r\n";
    const QByteArray pasted = letters(100000);
    const qsizetype at = 150000;
    Box box;
    box.setText8bit(line);
    // The place: the character at offset at of the text, past the breaks before it.
    const long position = at + (at / longLinePiece) * platform::displayBreakSize;
    send(box, Sci::SCI_GOTOPOS, static_cast<unsigned long>(position));
    QGuiApplication::clipboard()->setText(QString::fromLatin1(pasted));
    QTest::keyClick(&box, Qt::Key_V, Qt::ControlModifier);
    const QByteArray both = line.left(at) + pasted + line.mid(at);
    QVERIFY(bytesOf(box) == both);
    QVERIFY(longestLine(box) <= 2 * longLinePiece);
    QTest::keyClick(&box, Qt::Key_Z, Qt::ControlModifier);
    QVERIFY(bytesOf(box) == line);
    QTest::keyClick(&box, Qt::Key_Y, Qt::ControlModifier);
    QVERIFY(bytesOf(box) == both);
    // Dropped: the same pieces.
    QMimeData data;
    data.setText(QString::fromLatin1(pasted));
    bool rectangular = true;
    const QByteArray dropped = box.fromMimeData(&data, rectangular);
    QVERIFY(!rectangular);
    QCOMPARE(platform::withoutDisplayBreaks(dropped), pasted);
    QCOMPARE(dropped.count(platform::displayBreak), pasted.size() / longLinePiece);
}

void TestTextBoxLongLines::keysStepOverABreak_data()
{
    // Where the caret is (in the box, the break's 3 bytes at longLinePiece), the key, and then
    // the text's bytes, the caret and what is selected.
    QTest::addColumn<long>("caret");
    QTest::addColumn<int>("key");
    QTest::addColumn<int>("modifiers");
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<long>("caretAfter");
    QTest::addColumn<QString>("selected");
    const long piece = longLinePiece;
    const long next = piece + platform::displayBreakSize; // where the second piece starts
    const QByteArray line = letters(2 * piece);
    const auto without = [&](qsizetype i) { return line.left(i) + line.mid(i + 1); };
    const int none = Qt::NoModifier;
    QTest::newRow("Backspace at a piece's start: the last character before")
        << next << int(Qt::Key_Backspace) << none << without(piece - 1) << piece - 1 << QString();
    QTest::newRow("Delete at a piece's end: the first character after")
        << piece << int(Qt::Key_Delete) << none << without(piece) << next << QString();
    QTest::newRow("Left at a piece's start: before the last character")
        << next << int(Qt::Key_Left) << none << line << piece - 1 << QString();
    QTest::newRow("Right at a piece's end: after the first character")
        << piece << int(Qt::Key_Right) << none << line << next + 1 << QString();
    QTest::newRow("Shift+Left at a piece's start: the last character")
        << next << int(Qt::Key_Left) << int(Qt::ShiftModifier) << line << piece - 1
        << QString(QChar::fromLatin1(line[piece - 1]));
    QTest::newRow("Shift+Right at a piece's end: the first character")
        << piece << int(Qt::Key_Right) << int(Qt::ShiftModifier) << line << next + 1
        << QString(QChar::fromLatin1(line[piece]));
    QTest::newRow("Backspace in a piece: as anywhere")
        << next + 1 << int(Qt::Key_Backspace) << none << without(piece) << next << QString();
    // Home and End: the piece's own start and end.
    QTest::newRow("End: the piece's end")
        << 10L << int(Qt::Key_End) << none << line << piece << QString();
    QTest::newRow("Home: the piece's start")
        << next + 10 << int(Qt::Key_Home) << none << line << next << QString();
}

void TestTextBoxLongLines::keysStepOverABreak()
{
    QFETCH(long, caret);
    QFETCH(int, key);
    QFETCH(int, modifiers);
    QFETCH(QByteArray, bytes);
    QFETCH(long, caretAfter);
    QFETCH(QString, selected);
    TextBox box;
    box.setText8bit(letters(2 * longLinePiece));
    send(box, Sci::SCI_GOTOPOS, static_cast<unsigned long>(caret));
    QTest::keyClick(&box, Qt::Key(key), Qt::KeyboardModifiers(modifiers));
    QVERIFY(bytesOf(box) == bytes);
    QCOMPARE(send(box, Sci::SCI_GETCURRENTPOS), caretAfter);
    QCOMPARE(box.selectedText(), selected);
}

void TestTextBoxLongLines::lineSeparatorsFromOutsideAreLineEnds()
{
    TextBox box;
    box.setText8bit("x");
    send(box, Sci::SCI_DOCUMENTEND);
    QGuiApplication::clipboard()->setText(QStringLiteral("a\u2028b\u2029c\u0085d"));
    QTest::keyClick(&box, Qt::Key_V, Qt::ControlModifier);
    QVERIFY(bytesOf(box) == "xa\r\nb\r\nc\r\nd");
    QKeyEvent typed(QEvent::KeyPress, 0, Qt::NoModifier, QString(QChar::LineSeparator));
    QApplication::sendEvent(&box, &typed);
    QVERIFY(bytesOf(box) == "xa\r\nb\r\nc\r\nd\r\n");
    QVERIFY(!box.mayHoldDisplayBreaks());
    // Text given through a QString: the same.
    box.setText(QStringLiteral("e\u2028f"));
    QVERIFY(bytesOf(box) == "e\nf");
}

QTEST_MAIN(TestTextBoxLongLines)
#include "test_text_box_long_lines.moc"
