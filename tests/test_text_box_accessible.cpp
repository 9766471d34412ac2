// SPDX-License-Identifier: GPL-3.0-or-later
// What a screen reader learns from the multi-line text box: character offsets that agree with the
// text counted from its start, characters' extents where they are drawn, the caret's column kept
// after the reader moves it, and a NUL that does not end the text; and textChanged() once a change
// is done; and an input method's questions answered from the caret's line. The events (text, caret, selection) need Qt's bridge on, which the offscreen platform
// lacks: the accessibility journey reads them over AT-SPI.

#include "platform/controls/text_box.h"
#include "platform/controls/text_box_long_lines.h"
#include "platform/controls/text_box_accessible.h"
#include "platform/look/look.h"

#include <QAccessible>
#include <QApplication>
#include <QClipboard>
#include <QSignalSpy>
#include <QTest>

using platform::TextBox;

namespace {

QAccessibleTextInterface *reader(TextBox &box)
{
    QAccessibleInterface *iface = QAccessible::queryAccessibleInterface(&box);
    return iface ? iface->textInterface() : nullptr;
}

} // namespace

class TestTextBoxAccessible : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void offsetsCountFromTheStart_data();
    void offsetsCountFromTheStart();
    void extentsAreWhereCharactersAreDrawn();
    void caretColumnKeptAfterSetCursorPosition();
    void textChangedOnceTheChangeIsDone();
    void longLineIsReadWithoutItsBreaks();
    void inputMethodGetsTheCaretsLine_data();
    void inputMethodGetsTheCaretsLine();
};

void TestTextBoxAccessible::initTestCase()
{
    platform::applyClassicLook(*qApp);
}

void TestTextBoxAccessible::offsetsCountFromTheStart_data()
{
    QTest::addColumn<QString>("text");
    QTest::newRow("ascii lines") << QStringLiteral("@echo off\r\nrem x\r\necho done\r\n");
    QTest::newRow("code-page characters")
        << QStringLiteral("caf\u00e9 \u20ac\r\n\u2591\u2592\u2593\r\nend");
    QTest::newRow("NUL inside") << QStringLiteral("a") + QChar(0) + QStringLiteral("b\r\nc");
    QTest::newRow("beyond the BMP") << QStringLiteral("x\U0001F600y\r\n\U0001F600\r\n");
    QTest::newRow("no final line end") << QStringLiteral("one\r\ntwo");
    QTest::newRow("empty") << QString();
}

// Every position's offset is the UTF-16 length of the text before it, and back; text(a, b) is
// the text's own slice, a NUL sent as the symbol for one.
void TestTextBoxAccessible::offsetsCountFromTheStart()
{
    QFETCH(QString, text);
    TextBox box;
    box.setText(text);
    QAccessibleTextInterface *r = reader(box);
    QVERIFY(r);
    const QByteArray utf8 = text.toUtf8();
    QCOMPARE(r->characterCount(), int(text.size()));
    for (long position = 0; position <= utf8.size(); ++position) {
        // Only positions at the start of a character.
        if (position < utf8.size() && (uchar(utf8.at(qsizetype(position))) & 0xC0) == 0x80)
            continue;
        const int offset = int(QString::fromUtf8(utf8.left(position)).size());
        QCOMPARE(platform::offsetOfPosition(&box, position), offset);
        QCOMPARE(platform::positionOfOffset(&box, offset), position);
    }
    QString spoken = text;
    spoken.replace(QChar(0), QChar(0x2400));
    QCOMPARE(r->text(0, r->characterCount()), spoken);
    if (text.size() > 3)
        QCOMPARE(r->text(1, 3), spoken.mid(1, 2));
}

void TestTextBoxAccessible::extentsAreWhereCharactersAreDrawn()
{
    TextBox box;
    box.resize(300, 200);
    box.setText(QStringLiteral("abc\r\nW i\r\n"));
    box.show();
    QVERIFY(QTest::qWaitForWindowExposed(&box));
    QAccessibleTextInterface *r = reader(box);
    QVERIFY(r);
    const QRect a = r->characterRect(0);
    const QRect b = r->characterRect(1);
    const QRect w = r->characterRect(5);
    const QPoint origin = box.viewport()->mapToGlobal(QPoint(0, 0));
    // Side by side on the first line, inside the box's text area, one line apart.
    QVERIFY2(a.left() >= origin.x() && a.top() >= origin.y(), "inside the box");
    QCOMPARE(b.left(), a.right() + 1);
    QCOMPARE(b.top(), a.top());
    QVERIFY(a.width() > 0 && a.height() > 0);
    QCOMPARE(w.left(), a.left());
    QCOMPARE(w.top(), a.top() + a.height());
    // The point in a character's middle is that character.
    QCOMPARE(r->offsetAtPoint(w.center()), 5);
    QCOMPARE(r->offsetAtPoint(b.center()), 1);
}

void TestTextBoxAccessible::caretColumnKeptAfterSetCursorPosition()
{
    TextBox box;
    box.setText(QStringLiteral("echo one\r\necho two\r\necho six\r\n"));
    box.show();
    QVERIFY(QTest::qWaitForWindowExposed(&box));
    box.setFocus();
    QAccessibleTextInterface *r = reader(box);
    QVERIFY(r);
    r->setCursorPosition(15); // line 2, column 5
    QCOMPARE(r->cursorPosition(), 15);
    QTest::keyClick(&box, Qt::Key_Down);
    QCOMPARE(r->cursorPosition(), 25); // line 3, column 5
}

void TestTextBoxAccessible::textChangedOnceTheChangeIsDone()
{
    TextBox box;
    box.setText(QStringLiteral("abc"));
    box.show();
    QVERIFY(QTest::qWaitForWindowExposed(&box));
    QStringList seen;
    connect(&box, &TextBox::textChanged, &box, [&] { seen << box.text(); });
    QTest::keyClick(&box, Qt::Key_End);
    QTest::keyClick(&box, Qt::Key_D);
    QCOMPARE(seen, QStringList{QStringLiteral("abcd")});
    box.insertPlainText(QStringLiteral("e"));
    QTRY_COMPARE(seen, (QStringList{QStringLiteral("abcd"), QStringLiteral("abcde")}));
    box.undo();
    QTRY_COMPARE(seen.size(), 3);
    QCOMPARE(seen.last(), QStringLiteral("abcd"));
}

// A line the box shows in pieces: offsets and text are the line's own, the breaks between pieces
// not counted; a piece is a line to the reader, as a wrapped line is.
void TestTextBoxAccessible::longLineIsReadWithoutItsBreaks()
{
    const qsizetype piece = platform::longLinePiece;
    QString line;
    for (qsizetype i = 0; i < 3 * piece; ++i)
        line += i % 7 ? QChar(char16_t(u'a' + i % 26)) : QChar(u'\u00e9');
    const QString text = line + QStringLiteral("\r\nend");
    TextBox box;
    box.setText(text);
    QAccessibleTextInterface *r = reader(box);
    QVERIFY(r);
    QCOMPARE(r->characterCount(), int(text.size()));
    QCOMPARE(r->text(0, int(text.size())), text);
    for (const qsizetype at : {piece - 1, piece, piece + 1, 2 * piece, 3 * piece + 2}) {
        int start = 0, end = 0;
        QCOMPARE(r->textAtOffset(int(at), QAccessible::CharBoundary, &start, &end),
                 text.mid(at, 1));
        QCOMPARE(start, int(at));
        QCOMPARE(end, int(at + 1));
        QCOMPARE(platform::offsetOfPosition(&box, platform::positionOfOffset(&box, int(at))),
                 int(at));
        r->setCursorPosition(int(at));
        QCOMPARE(r->cursorPosition(), int(at));
    }
    int start = 0, end = 0;
    QCOMPARE(r->textBeforeOffset(int(piece), QAccessible::CharBoundary, &start, &end),
             text.mid(piece - 1, 1));
    QCOMPARE(r->textAtOffset(int(piece + 10), QAccessible::LineBoundary, &start, &end),
             text.mid(piece, piece));
    QCOMPARE(start, int(piece));
    QCOMPARE(end, int(2 * piece));
    // Typed into: the offsets follow.
    r->setCursorPosition(int(2 * piece));
    QTest::keyClick(&box, Qt::Key_Backspace);
    QCOMPARE(r->characterCount(), int(text.size() - 1));
    QCOMPARE(r->cursorPosition(), int(2 * piece - 1));
    QCOMPARE(r->text(0, r->characterCount()), text.left(2 * piece - 1) + text.mid(2 * piece));
    // A long line pasted at the end of a box that never held a break: read whole.
    TextBox other;
    other.setText(QStringLiteral("end"));
    QAccessibleTextInterface *o = reader(other);
    QVERIFY(o);
    QVERIFY(!other.mayHoldDisplayBreaks());
    o->setCursorPosition(3);
    QGuiApplication::clipboard()->setText(line);
    QTest::keyClick(&other, Qt::Key_V, Qt::ControlModifier);
    QVERIFY(other.mayHoldDisplayBreaks());
    QCOMPARE(o->characterCount(), int(3 + line.size()));
    QCOMPARE(o->text(0, o->characterCount()), QStringLiteral("end") + line);
    QCOMPARE(o->cursorPosition(), int(3 + line.size()));
}

void TestTextBoxAccessible::inputMethodGetsTheCaretsLine_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("caret");  // UTF-16 offset in text
    QTest::addColumn<int>("anchor"); // the same; -1: no selection
    QTest::addColumn<QString>("surrounding");
    QTest::addColumn<int>("cursorInIt");
    QTest::addColumn<int>("anchorInIt");

    const QString lines = QStringLiteral("rem one\r\ncaf\u00e9 \u20ac two\r\nthree\r\n");
    QTest::newRow("middle line") << lines << 16 << -1 << QStringLiteral("caf\u00e9 \u20ac two") << 7
                                 << 7;
    QTest::newRow("selection on the line")
        << lines << 16 << 11 << QStringLiteral("caf\u00e9 \u20ac two") << 7 << 2;
    QTest::newRow("anchor on another line")
        << lines << 16 << 2 << QStringLiteral("caf\u00e9 \u20ac two") << 7 << 0;
    QTest::newRow("empty last line") << lines << int(lines.size()) << -1 << QString() << 0 << 0;
    // A line of a million characters: only the reach each side of the caret.
    const QString longLine =
        QStringLiteral("echo ") + QString(1000000, QLatin1Char('a')) + QStringLiteral("\r\n");
    const int reach = platform::surroundingReach;
    QTest::newRow("long line") << longLine << 500000 << -1 << QString(2 * reach, QLatin1Char('a'))
                               << reach << reach;
    QTest::newRow("long line, near its start")
        << longLine << 3 << -1 << QStringLiteral("echo ") + QString(3 + reach - 5, QLatin1Char('a'))
        << 3 << 3;
}

void TestTextBoxAccessible::inputMethodGetsTheCaretsLine()
{
    QFETCH(QString, text);
    QFETCH(int, caret);
    QFETCH(int, anchor);
    QFETCH(QString, surrounding);
    QFETCH(int, cursorInIt);
    QFETCH(int, anchorInIt);
    TextBox box;
    box.setText(text);
    const long caretAt = platform::positionOfOffset(&box, caret);
    const long anchorAt = anchor < 0 ? caretAt : platform::positionOfOffset(&box, anchor);
    box.SendScintilla(QsciScintillaBase::SCI_SETSEL, static_cast<unsigned long>(anchorAt), caretAt);
    const QWidget &widget = box; // as Qt's input method support asks
    QCOMPARE(widget.inputMethodQuery(Qt::ImSurroundingText).toString(), surrounding);
    QCOMPARE(widget.inputMethodQuery(Qt::ImCursorPosition).toInt(), cursorInIt);
    QCOMPARE(widget.inputMethodQuery(Qt::ImAnchorPosition).toInt(), anchorInIt);
}

QTEST_MAIN(TestTextBoxAccessible)
#include "test_text_box_accessible.moc"
