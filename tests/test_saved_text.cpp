// SPDX-License-Identifier: GPL-3.0-or-later
// What Save writes from a body and a description: the description into the body's description line,
// or a new REM line on top, and nothing else changed.

#include "batch_text/saved_text.h"
#include "batch_text/description_line.h"

#include <QTest>

#include <optional>

namespace {

// The description into the body's description line, or as a new first line when it has none; the
// body as it stands without one.
QByteArray savedWith(QByteArrayView body, std::optional<QByteArrayView> description)
{
    using saved_text::Placement;
    // The line end argument is left at its default. By the rows that use this helper, that means
    // CR LF for added lines and a last line that gets an end if it has none.
    return saved_text::Pieces(body, description,
                              description ? Placement::IntoDescriptionLine
                                          : Placement::BodyAsItStands)
        .joined();
}

} // namespace

// Test columns are stored by meta type, so addColumn and QFETCH need this declaration for the
// optional.
Q_DECLARE_METATYPE(std::optional<QByteArray>)

class TestSavedText : public QObject {
    Q_OBJECT

private slots:
    void withDescription_data();
    void withDescription();
    void lineEndAcrossPieces();
    void lineEndsAsTheFileHasThem_data();
    void lineEndsAsTheFileHasThem();
    void placement_data();
    void placement();
};

void TestSavedText::withDescription_data()
{
    QTest::addColumn<QByteArray>("body");
    QTest::addColumn<std::optional<QByteArray>>("description");
    QTest::addColumn<QByteArray>("saved");
    // No description and an empty or blank one are different cases: without one the body's line is
    // left alone, while a single space is written as a description.
    const std::optional<QByteArray> none;
    const std::optional<QByteArray> d = QByteArray("New one");

    QTest::newRow("no description: the body as it is")
        << QByteArray("REM Old\r\necho\r\n") << none << QByteArray("REM Old\r\necho\r\n");
    // The missing last line end is added even when there is no description to write.
    QTest::newRow("no description, no last line end")
        << QByteArray("echo") << none << QByteArray("echo\r\n");
    // An empty body has no line to end, so it stays empty and gains no CR LF.
    QTest::newRow("no description, empty body") << QByteArray() << none << QByteArray();
    QTest::newRow("only line ends") << QByteArray("\r\n\r\n") << none << QByteArray("\r\n\r\n");

    // The first four characters stay and the text after them is replaced up to the line end, so
    // "REM Old" becomes "REM New one".
    QTest::newRow("first line replaced")
        << QByteArray("REM Old\r\necho\r\n") << d << QByteArray("REM New one\r\necho\r\n");
    // The line keeps its place and its own spelling of the mark; it is neither moved to the top
    // nor turned into capitals.
    QTest::newRow("in its place below commands")
        << QByteArray("@echo off\r\ncls\r\nRem Old\r\ndir\r\n") << d
        << QByteArray("@echo off\r\ncls\r\nRem New one\r\ndir\r\n");
    QTest::newRow("only the first of two")
        << QByteArray("rem one\r\nREM two\r\n") << d << QByteArray("rem New one\r\nREM two\r\n");
    QTest::newRow("a tab as fourth character stays")
        << QByteArray("REM\tOld\r\n") << d << QByteArray("REM\tNew one\r\n");
    // Commands that begin with the letters are no description lines and are never written over.
    QTest::newRow("REMARK: a command, the description on top")
        << QByteArray("REMARK x\r\n") << d << QByteArray("REM New one\r\nREMARK x\r\n");
    QTest::newRow("remind: a command, the description on top")
        << QByteArray("@echo off\r\nremind /today\r\necho done\r\n") << d
        << QByteArray("REM New one\r\n@echo off\r\nremind /today\r\necho done\r\n");
    // The character after the three letters decides: "i" and "A" make the first two lines
    // commands, while the comma makes the third a description line. The comma stays as the fourth
    // character.
    QTest::newRow("below commands that begin with rem")
        << QByteArray("remind\r\nREMARK\r\nrem,x\r\n") << d
        << QByteArray("remind\r\nREMARK\r\nrem,New one\r\n");
    QTest::newRow("rem; keeps its semicolon")
        << QByteArray("rem;x\r\n") << d << QByteArray("rem;New one\r\n");
    QTest::newRow("rem= keeps its equals sign")
        << QByteArray("rem=x\r\n") << d << QByteArray("rem=New one\r\n");
    QTest::newRow("REM and a tab alone")
        << QByteArray("REM\t\r\n") << d << QByteArray("REM\tNew one\r\n");
    // With three characters there is no separator to keep, so a blank is put in first; "REMNew
    // one" would be read as a command.
    QTest::newRow("REM alone gains a blank")
        << QByteArray("echo\r\nREM\r\n") << d << QByteArray("echo\r\nREM New one\r\n");
    QTest::newRow("REM and a blank")
        << QByteArray("REM \r\n") << d << QByteArray("REM New one\r\n");
    QTest::newRow("the last line, without a line end")
        << QByteArray("echo\r\nREM Old") << d << QByteArray("echo\r\nREM New one\r\n");
    // Four near misses: mixed capitals other than Rem, a leading blank, a leading @, and a line
    // too short for the mark. None is written over, so the description gets a line of its own.
    QTest::newRow("not description lines: a new one on top")
        << QByteArray("rEm a\r\n REM b\r\n@REM c\r\nRE\r\n") << d
        << QByteArray("REM New one\r\nrEm a\r\n REM b\r\n@REM c\r\nRE\r\n");
    QTest::newRow("empty body") << QByteArray() << d << QByteArray("REM New one\r\n");
    QTest::newRow("body without last line end")
        << QByteArray("echo") << d << QByteArray("REM New one\r\necho\r\n");
    // The first blank belongs to the mark and the second is the description, hence two before the
    // line end.
    QTest::newRow("a single space, as the box starts")
        << QByteArray("echo\r\n") << std::optional<QByteArray>(" ")
        << QByteArray("REM  \r\necho\r\n");
    // Lengths are given because the zero byte would otherwise end the literals: 6 bytes of
    // description, and with 4 for "REM " and 2 for CR LF, 12 in all.
    QTest::newRow("every byte of a description")
        << QByteArray("REM x\r\n")
        << std::optional<QByteArray>(QByteArray("\x01\xA0\xFF\x80\0z", 6))
        << QByteArray("REM \x01\xA0\xFF\x80\0z\r\n", 12);
}

// The last line end is looked for in the bytes as written, whichever piece each comes from.
void TestSavedText::lineEndAcrossPieces()
{
    // The CR that ends the description is the last byte written and already counts as a line end,
    // so no CR LF follows.
    QCOMPARE(savedWith("REM", QByteArrayView("x\r")), QByteArray("REM x\r"));
    QCOMPARE(savedWith("echo\r\nREM Old", QByteArrayView("x")), QByteArray("echo\r\nREM x\r\n"));
    // The LF after the replaced text comes from the body and is kept; the default CR LF is not put
    // in its place.
    QCOMPARE(savedWith("REM Old\n", QByteArrayView("d")), QByteArray("REM d\n"));
    // A new first line gets its own end even if the description finishes in CR. The result is "REM
    // d", that CR, then CR LF, then the body's LF.
    QCOMPARE(savedWith("\n", QByteArrayView("d\r")), QByteArray("REM d\r\r\n\n"));
}

void TestSavedText::lineEndsAsTheFileHasThem_data()
{
    QTest::addColumn<QByteArray>("body");
    QTest::addColumn<std::optional<QByteArray>>("description");
    QTest::addColumn<QByteArray>("lineEnd"); // the file's own
    // When false, a last line without an end is left that way; it has no bearing on the end of a
    // new first line.
    QTest::addColumn<bool>("endLastLine");   // the file's last line was ended
    QTest::addColumn<QByteArray>("saved");
    const std::optional<QByteArray> none;
    const std::optional<QByteArray> d = QByteArray("New one");
    const QByteArray crLf("\r\n"), lf("\n"), cr("\r");

    QTest::newRow("LF, unchanged")
        << QByteArray("REM a\necho\n") << none << lf << true << QByteArray("REM a\necho\n");
    QTest::newRow("LF, into its line")
        << QByteArray("REM a\necho\n") << d << lf << true << QByteArray("REM New one\necho\n");
    QTest::newRow("LF, a new first line ends in LF")
        << QByteArray("echo\n") << d << lf << true << QByteArray("REM New one\necho\n");
    // A CR alone separates lines too, so the mark after it is found at the start of a line.
    QTest::newRow("lone CR, into its line")
        << QByteArray("echo\rREM a\r") << d << cr << true << QByteArray("echo\rREM New one\r");
    QTest::newRow("lone CR, a new first line")
        << QByteArray("echo\r") << d << cr << true << QByteArray("REM New one\recho\r");
    // The file's own end is CR LF here, yet the replaced line keeps its LF: lineEnd is for added
    // ends, not for existing ones.
    QTest::newRow("mixed: each line keeps its own")
        << QByteArray("a\r\nREM x\nb\rc\r\n") << d << crLf << true
        << QByteArray("a\r\nREM New one\nb\rc\r\n");
    QTest::newRow("no last line end, unchanged")
        << QByteArray("REM x\r\necho") << none << crLf << false << QByteArray("REM x\r\necho");
    QTest::newRow("no last line end, into its line")
        << QByteArray("echo\nREM x") << d << lf << false << QByteArray("echo\nREM New one");
    // The new line takes an LF although endLastLine is false, since "echo" would otherwise run on
    // from the description. The last line still gets none.
    QTest::newRow("no last line end, a new first line")
        << QByteArray("echo") << d << lf << false << QByteArray("REM New one\necho");
    // The Ctrl+Z is the last byte and no line end, so endLastLine must be false for nothing to be
    // written after it.
    QTest::newRow("a final Ctrl+Z stays last")
        << QByteArray("REM x\r\necho\r\n\x1a") << d << crLf << false
        << QByteArray("REM New one\r\necho\r\n\x1a");
    QTest::newRow("an ended file whose end was deleted: ended with its own again")
        << QByteArray("echo\na") << none << lf << true << QByteArray("echo\na\n");
    // The three mark bytes stand before the letters, so the line does not begin with REM; the new
    // line goes on top, ahead of those bytes.
    QTest::newRow("a UTF-8 byte-order mark: its line is no description line")
        << QByteArray("\xef\xbb\xbfREM x\r\n") << d << crLf << true
        << QByteArray("REM New one\r\n\xef\xbb\xbfREM x\r\n");
    QTest::newRow("an empty body, LF")
        << QByteArray() << d << lf << true << QByteArray("REM New one\n");
}

// A file keeps its line ends: only the lines Save adds take one, and that is the file's own.
void TestSavedText::lineEndsAsTheFileHasThem()
{
    QFETCH(QByteArray, body);
    QFETCH(std::optional<QByteArray>, description);
    QFETCH(QByteArray, lineEnd);
    QFETCH(bool, endLastLine);
    QFETCH(QByteArray, saved);
    // The view does not own its bytes; they belong to description, which has to outlive both it
    // and pieces.
    const auto view = description ? std::optional<QByteArrayView>(*description) : std::nullopt;
    // The body's present description line is passed as the one it was opened with, so it counts as
    // unchanged: a description goes into it if there is one, and on top if not. The last argument
    // is the longest description the box holds.
    const auto where = saved_text::placementOf(
        body, view, saved_text::descriptionLineOf(QByteArrayView(body)), 256);
    const saved_text::Pieces pieces(body, view, where, {lineEnd, endLastLine});
    QCOMPARE(pieces.joined(), saved);
    // size() has to agree with the bytes actually joined, added line ends included.
    QCOMPARE(pieces.size(), saved.size());
    // What the main window reads from the saved bytes.
    const std::optional<QByteArray> line = saved_text::descriptionLineOf(QByteArrayView(saved));
    // readBack() answers from the pieces, so it is held against a fresh search of the saved bytes.
    // That search uses descriptionLineOf because splitting at LF would miss lines that end in a
    // lone CR.
    QCOMPARE(line ? description_line::descriptionIn(*line) : std::nullopt, pieces.readBack());
    if (description)
        QCOMPARE(pieces.readBack(), description);
}

void TestSavedText::withDescription()
{
    QFETCH(QByteArray, body);
    QFETCH(std::optional<QByteArray>, description);
    QFETCH(QByteArray, saved);
    const QByteArray written =
        savedWith(body, description ? std::optional<QByteArrayView>(*description) : std::nullopt);
    QCOMPARE(written, saved);
    // The main window reads back what was written.
    if (description) {
        std::optional<QByteArray> read;
        // The rows with a description end their lines in CR LF, so splitting at LF and dropping
        // one CR gives the lines. The loop stops at the first that has a description, since later
        // ones do not count.
        for (const QByteArray &line : written.split('\n')) {
            if ((read =
                     description_line::descriptionIn(line.endsWith('\r') ? line.chopped(1) : line)))
                break;
        }
        QCOMPARE(read, description);
    }
}

void TestSavedText::placement_data()
{
    QTest::addColumn<QByteArray>("body");
    QTest::addColumn<std::optional<QByteArray>>("description"); // nullopt: the box as it was opened
    // placementOf compares this with the line now in the body to tell whether the user edited it
    // there.
    QTest::addColumn<std::optional<QByteArray>>("opened");      // the body's description line then
    QTest::addColumn<QByteArray>("saved");
    QTest::addColumn<std::optional<QByteArray>>("readBack");
    const std::optional<QByteArray> none;
    const QByteArray file("@echo off\r\nREM Alpha file\r\necho a\r\n");
    const std::optional<QByteArray> alpha = QByteArray("REM Alpha file");
    const std::optional<QByteArray> nightly = QByteArray("Nightly");
    const QByteArray edited("@echo off\r\nREM Runs the nightly backup\r\necho a\r\n");

    QTest::newRow("nothing changed")
        << file << none << alpha << file << std::optional<QByteArray>("Alpha file");
    // With the box untouched, the edit in the body stands and becomes the description that is read
    // back.
    QTest::newRow("the body's line edited, the box not: the body as it stands")
        << edited << none << alpha << edited
        << std::optional<QByteArray>("Runs the nightly backup");
    QTest::newRow("the box changed, the line not: into the line")
        << file << nightly << alpha << QByteArray("@echo off\r\nREM Nightly\r\necho a\r\n")
        << nightly;
    // Neither edit is lost: the typed line stays in the body, and the box's text is read back
    // because its line comes first.
    QTest::newRow("both changed: the typed line kept, the description on top")
        << edited << nightly << alpha << "REM Nightly\r\n" + edited << nightly;
    // The body already says what the box says, so a second line with the same words is not added.
    QTest::newRow("both changed to the same words: the body as it stands")
        << QByteArray("REM Nightly\r\n") << nightly << alpha << QByteArray("REM Nightly\r\n")
        << nightly;
    // The whole line is compared, separator included: with a tab for the blank it no longer equals
    // the opened line, though the description in it is the same.
    QTest::newRow("the line's fourth character changed only: it is the user's")
        << QByteArray("REM\tAlpha file\r\n") << nightly << alpha
        << QByteArray("REM Nightly\r\nREM\tAlpha file\r\n") << nightly;
    QTest::newRow("a line typed where there was none: kept, the description on top")
        << QByteArray("rem typed\r\necho\r\n") << nightly << none
        << QByteArray("REM Nightly\r\nrem typed\r\necho\r\n") << nightly;
    // There is no line left to write into, so the changed box brings one back on top.
    QTest::newRow("the line deleted in the body: the description on top")
        << QByteArray("@echo off\r\necho a\r\n") << nightly << alpha
        << QByteArray("REM Nightly\r\n@echo off\r\necho a\r\n") << nightly;
    QTest::newRow("marks inside lines are no description lines")
        << QByteArray("echo remote\r\n REM no\r\nxREM\r\nRem found\r\nREM later\r\nrem last\r\n")
        << none << none
        << QByteArray("echo remote\r\n REM no\r\nxREM\r\nRem found\r\nREM later\r\nrem last\r\n")
        << std::optional<QByteArray>("found");
    QTest::newRow("no description anywhere")
        << QByteArray("echo\r\n") << none << none << QByteArray("echo\r\n") << none;
    // 296 bytes of description are more than the 256 the box holds, so the box could show only
    // part of them. Writing into the line would lose the rest, even though the line itself is
    // unchanged.
    const QByteArray longLine = "REM " + QByteArray(296, 'x');
    QTest::newRow("a line longer than the box holds: never cut, the description on top")
        << longLine + "\r\necho\r\n"
        << nightly << std::optional<QByteArray>(longLine)
        << "REM Nightly\r\n" + longLine + "\r\necho\r\n"
        << nightly;
    // Exactly 256 bytes still go into the line. The limit is on the description alone: with its
    // four-character mark this line has 260.
    const QByteArray fullLine = "REM " + QByteArray(256, 'y');
    QTest::newRow("a line the box holds whole: into the line")
        << fullLine + "\r\n"
        << nightly << std::optional<QByteArray>(fullLine) << QByteArray("REM Nightly\r\n")
        << nightly;
}

// Where the description goes from what the user changed, and what the main window then reads.
void TestSavedText::placement()
{
    QFETCH(QByteArray, body);
    QFETCH(std::optional<QByteArray>, description);
    QFETCH(std::optional<QByteArray>, opened);
    QFETCH(QByteArray, saved);
    QFETCH(std::optional<QByteArray>, readBack);
    // The returned view points into the optional passed in, so the argument must be a variable
    // that lasts and not a temporary; the three fetched values do.
    const auto view = [](const std::optional<QByteArray> &b) {
        return b ? std::optional<QByteArrayView>(*b) : std::nullopt;
    };
    // The unedited line, the edited one and the box's limit all come together in this call; Pieces
    // then only carries out the placement it is given.
    const auto where = saved_text::placementOf(body, view(description), view(opened), 256);
    const saved_text::Pieces pieces(body, view(description), where);
    QCOMPARE(pieces.joined(), saved);
    QCOMPARE(pieces.readBack(), readBack);
    // What the main window reads from the bytes, the first description line by its own rule.
    std::optional<QByteArray> read;
    // A second reading that uses neither readBack() nor descriptionLineOf, so a mistake shared by
    // those two would still show.
    for (const QByteArray &line : saved.split('\n')) {
        if ((read = description_line::descriptionIn(line.endsWith('\r') ? line.chopped(1) : line)))
            break;
    }
    QCOMPARE(read, readBack);
    // The description line of the body as the text box holds it is found as in its bytes.
    QCOMPARE(saved_text::descriptionLineOf(QString::fromLatin1(body)),
             saved_text::descriptionLineOf(QByteArrayView(body)));
}

// Only bytes and strings are handled here, so the tests run without a display.
QTEST_GUILESS_MAIN(TestSavedText)
#include "test_saved_text.moc"
