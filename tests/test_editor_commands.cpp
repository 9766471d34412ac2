// SPDX-License-Identifier: GPL-3.0-or-later
// The editor's Save and Print: what reaches the file and the main window, what the real batch files
// look like after a save, and that a save which cannot be done changes nothing and says why.

#include "editor_installation.h"
#include "batch_text/description_line.h"
#include "platform/controls/text_box_long_lines.h"
#include "platform/errors.h"
#include "platform/files/codepage.h"
#include "tmpfs_mount.h"

#include <QClipboard>
#include <QDirIterator>
#include <QMenu>
#include <QScrollBar>

#include <sys/stat.h>
#include <unistd.h>

// The clipboard columns of clipboardCommands are std::optional<QString>, and Qt Test carries
// column values through Qt's meta-type system, so the type is declared to it here. The optional
// keeps "no text on the clipboard" (nullopt) apart from an empty string.
Q_DECLARE_METATYPE(std::optional<QString>)

namespace {

// The caption the main window shows for a file in which no description is found. The tables use it
// as a marker too: saveInEditMode skips its readDescription check for such rows, and
// saveKeepsWhatWasTyped expects nullopt from readDescription instead of this text.
const QString noDescription = QStringLiteral("No description available");

// Saves through the button's own press and release, so a disabled button would show up as a save
// that did not happen. A direct call of a save function would hide that.
void clickSave(formEditor *e)
{
    QTest::mouseClick(e->cmdSave, Qt::LeftButton);
}

// Key presses that type text, any character included (QTest::keyClicks takes only ASCII).
void typeText(QWidget *w, const QString &text)
{
    // Each QChar goes out as one key click whose character travels only in the event's text, with
    // no key code that a shortcut could match. A character outside the 16-bit range would arrive
    // as two halves, which is why the emoji row of textWithoutBytesIsRefused is put in with
    // setText.
    for (const QChar c : text)
        QTest::sendKeyEvent(QTest::Click, w, Qt::Key_unknown, QString(c), Qt::NoModifier);
}

// Types text into the description box as the user would, replacing what it held.
void typeDescription(formEditor *e, const QString &text)
{
    // The old text is deleted by a key of its own and not left to the first typed character: with
    // an empty text nothing is typed, and the box must still end up empty, as the "description
    // emptied" rows need.
    e->txtDescription->selectAll();
    QTest::keyClick(e->txtDescription, Qt::Key_Delete);
    typeText(e->txtDescription, text);
}

// Selects length characters of the box's text from from, counted in the text as text() gives it
// (ASCII here, CR LF two characters); the caret ends at the selection's end.
void select(platform::TextBox *box, int from, int length)
{
    // The first argument is the anchor and the second the caret, both counted in bytes, which
    // equal characters only while the text is ASCII. In "echo one\r\necho two\r\n", from 5 with
    // length 9 selects bytes 5 to 13, "one\r\necho". Length 0 leaves a bare caret and no
    // selection.
    box->SendScintilla(QsciScintillaBase::SCI_SETSEL, static_cast<unsigned long>(from),
                       long(from + length));
}

// Types text over line `line` of the body as the user would: Ctrl+Home, Down to the line,
// Shift+End, then the keys.
void typeBodyLine(formEditor *e, int line, const QString &text)
{
    QTest::keyClick(e->txtEdit, Qt::Key_Home, Qt::ControlModifier);
    for (int i = 0; i < line; ++i)
        QTest::keyClick(e->txtEdit, Qt::Key_Down);
    // Selects from the start of the line to its last character and leaves the line end out, so
    // that what is typed replaces the words and the following line keeps its place.
    QTest::keyClick(e->txtEdit, Qt::Key_End, Qt::ShiftModifier);
    if (text.isEmpty())
        QTest::keyClick(e->txtEdit, Qt::Key_Delete);
    typeText(e->txtEdit, text);
}

// The texts of the message boxes shown so far, in order. Comparing the whole list catches an extra
// box as well as a missing one, and a failure prints the unexpected text.
QStringList messages(const FakePlatform &fake)
{
    QStringList texts;
    for (const auto &box : fake.msgBoxes)
        texts << box.text;
    return texts;
}

} // namespace

// Qt Test runs the private slots in the order declared, initTestCase first, and calls a test once
// for each row that the slot of the same name with _data supplies. Every test builds its own
// EditorInstallation, so files, forms and the recorded dialogs do not carry over from row to row.
// The system clipboard used by pastedLineBreaksBecomeBlanks and standardKeysInBothTextBoxes is
// outside that, so those tests fill it themselves before they paste.
class TestEditorCommands : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();

    void saveInEditMode_data();
    void saveInEditMode();
    void saveKeepsWhatWasTyped_data();
    void saveKeepsWhatWasTyped();
    void descriptionShownIsTheHighlightedFiles();
    void realFilesComeBackAsTheyWere_data();
    void realFilesComeBackAsTheyWere();
    void longDescriptionWithAccentsRoundTrips();
    void pastedLineBreaksBecomeBlanks();
    void saveInNewMode_data();
    void saveInNewMode();
    void refusedSaveChangesNothing_data();
    void refusedSaveChangesNothing();
    void fileDeletedMeanwhile_data();
    void fileDeletedMeanwhile();
    void textWithoutBytesIsRefused_data();
    void textWithoutBytesIsRefused();

    void print_data();
    void print();
    void keysSaveAndPrint_data();
    void keysSaveAndPrint();

    void clipboardCommands_data();
    void clipboardCommands();
    void popupMenuOnlyForTheRightButtonOverTheText();
    void helpLine_data();
    void helpLine();
    void standardKeysInBothTextBoxes_data();
    void standardKeysInBothTextBoxes();
};

void TestEditorCommands::initTestCase()
{
    // A failure here stops the whole run before the first test. realFilesComeBackAsTheyWere_data
    // takes its rows from this directory and would otherwise have nothing to list.
    QVERIFY(QDir(QStringLiteral(KESTROVA_CORPUS_DIR)).exists());
}

// Null and empty strings are different inputs in this table. QString() in typedDescription leaves
// the box alone, while "" makes typeDescription clear it. For typedBody, null means that no key is
// pressed in the body.
void TestEditorCommands::saveInEditMode_data()
{
    QTest::addColumn<QByteArray>("file");
    QTest::addColumn<QString>("typedDescription"); // a null text: the box is left as it was opened
    QTest::addColumn<QString>(
        "typedBody"); // typed at the end of the body, "\n" as Enter; null: none
    // Used twice by the test: it opens the editor in view mode, and it makes the save go through
    // mnuSave in place of the button.
    QTest::addColumn<bool>("fromMenuInViewMode");
    QTest::addColumn<QByteArray>("saved");
    QTest::addColumn<QString>("label");

    // Only the words after "REM " are replaced; the line keeps its place and its CR LF.
    QTest::newRow("new description into its line")
        << QByteArray("REM Old one\r\necho old\r\n") << "New one" << QString() << false
        << QByteArray("REM New one\r\necho old\r\n") << "New one";
    // The description line is found below a command and keeps its lower-case "rem". The body ended
    // in CR LF, so "cls" is typed on the empty line after it and has no line end in the box; the
    // save adds one, as the file had one before.
    QTest::newRow("description line below commands, a line added")
        << QByteArray("@echo off\r\nrem Old\r\ndir\r\n") << "Lists it"
        << "cls" << false << QByteArray("@echo off\r\nrem Lists it\r\ndir\r\ncls\r\n")
        << "Lists it";
    QTest::newRow("unchanged: the same bytes")
        << QByteArray("REM Same\r\necho\r\n") << QString() << QString() << false
        << QByteArray("REM Same\r\necho\r\n") << "Same";
    QTest::newRow("no description, left as it was: nothing added")
        << QByteArray("echo\r\n") << QString() << QString() << false << QByteArray("echo\r\n")
        << noDescription;
    QTest::newRow("no description, one typed: a new first line")
        << QByteArray("echo\r\n") << "Made now" << QString() << false
        << QByteArray("REM Made now\r\necho\r\n") << "Made now";
    // A file without a description opens with a single blank in the box. Typing that blank again
    // gives the same content, so it does not count as a new description and no "REM" line is made.
    // In new mode the same blank is written; see saveInNewMode_data.
    QTest::newRow("no description, its blank typed again: the box as it was, nothing added")
        << QByteArray("echo\r\n") << " " << QString() << false << QByteArray("echo\r\n")
        << noDescription;
    // An empty box does not delete the description: the file keeps its bytes and the label goes on
    // showing what the file says.
    QTest::newRow("description emptied: the line stays, the label too")
        << QByteArray("REM Kept\r\necho\r\n") << "" << QString() << false
        << QByteArray("REM Kept\r\necho\r\n") << "Kept";
    QTest::newRow("last line without a line end: kept so")
        << QByteArray("REM x\r\necho") << QString() << QString() << false
        << QByteArray("REM x\r\necho") << "x";
    // The leading "\n" splits into an empty part and "cls", so Enter is pressed before anything is
    // typed. The old last line gains a CR LF, and the new last line has none, as in the file
    // before.
    QTest::newRow("last line without a line end, a line typed: still none")
        << QByteArray("REM x\r\necho") << QString() << "\ncls" << false
        << QByteArray("REM x\r\necho\r\ncls") << "x";
    // Line ends as the file has them: an unchanged Save changes no byte, a new description only
    // its line, a line typed with Enter ends as the file's lines do.
    QTest::newRow("LF, unchanged") << QByteArray("REM a\necho\n") << QString() << QString() << false
                                   << QByteArray("REM a\necho\n") << "a";
    QTest::newRow("LF, new description into its line")
        << QByteArray("echo\nREM a\necho\n") << "New" << QString() << false
        << QByteArray("echo\nREM New\necho\n") << "New";
    // The added line has no line end of its own to keep, so it takes the kind the file uses. A CR
    // LF here would leave a file of LF lines mixed.
    QTest::newRow("LF, no description, one typed: the new first line ends in LF")
        << QByteArray("echo\n") << "Made now" << QString() << false
        << QByteArray("REM Made now\necho\n") << "Made now";
    QTest::newRow("LF, lines typed with Enter end in LF")
        << QByteArray("REM a\necho\n") << QString() << "cls\ndir" << false
        << QByteArray("REM a\necho\ncls\ndir\n") << "a";
    QTest::newRow("lone CR, unchanged") << QByteArray("REM a\recho\r") << QString() << QString()
                                        << false << QByteArray("REM a\recho\r") << "a";
    QTest::newRow("lone CR, new description") << QByteArray("echo\r") << "New" << QString() << false
                                              << QByteArray("REM New\recho\r") << "New";
    QTest::newRow("mixed, no last line end, unchanged")
        << QByteArray("REM a\r\necho\nb\rc") << QString() << QString() << false
        << QByteArray("REM a\r\necho\nb\rc") << "a";
    // Four lines with LF, CR LF, CR and LF. The description line keeps its own CR LF even though
    // LF is the commoner kind, and the neighbours keep theirs.
    QTest::newRow("mixed, new description: only its line")
        << QByteArray("a\nREM x\r\nb\rc\n") << "New" << QString() << false
        << QByteArray("a\nREM New\r\nb\rc\n") << "New";
    // The byte 0x1A after the last CR LF counts as the end of the file's text: it comes back as it
    // was, with no line end added after it, also when the description changes in the next row.
    QTest::newRow("a final Ctrl+Z, unchanged")
        << QByteArray("REM z\r\necho\r\n\x1a") << QString() << QString() << false
        << QByteArray("REM z\r\necho\r\n\x1a") << "z";
    QTest::newRow("a final Ctrl+Z, new description: still last")
        << QByteArray("REM z\r\necho\r\n\x1a") << "New" << QString() << false
        << QByteArray("REM New\r\necho\r\n\x1a") << "New";
    // The three bytes of the mark stand before "REM", so the first line does not begin with those
    // letters and is not read as a description. The mark itself must survive the save.
    QTest::newRow("a UTF-8 byte-order mark, unchanged")
        << QByteArray("\xef\xbb\xbfREM b\r\necho\r\n") << QString() << QString() << false
        << QByteArray("\xef\xbb\xbfREM b\r\necho\r\n") << noDescription;
    // The bytes in rising order hold a zero byte, LF (10) before CR (13) with two bytes between
    // them, and 0x1A in the middle. That makes two separate line ends and no CR LF pair, and
    // neither the zero byte nor 0x1A may cut the text short.
    QByteArray bytes0To255;
    for (int b = 0; b < 256; ++b)
        bytes0To255.append(char(b));
    QTest::newRow("every byte 0x00-0xFF, unchanged")
        << bytes0To255 << QString() << QString() << false << bytes0To255 << noDescription;
    // The escape bytes occur in a command and in the description. The label is expected to hold
    // them as characters, and the file gets them back unchanged.
    const QByteArray ansi("@echo off\r\necho \x1b[1;33mbright\x1b[0m\r\nREM ansi\x1b[5m\r\n");
    QTest::newRow("ESC sequences, unchanged")
        << ansi << QString() << QString() << false << ansi << QString::fromLatin1("ansi\x1b[5m");
    // Commands that begin with the letters are no description: a new one goes on top.
    QTest::newRow("remind, a description typed: on top")
        << QByteArray("@echo off\r\nremind /today\r\necho done\r\n") << "Shows the reminders"
        << QString() << false
        << QByteArray("REM Shows the reminders\r\n@echo off\r\nremind /today\r\necho done\r\n")
        << "Shows the reminders";
    QTest::newRow("REMARK, a description typed: on top")
        << QByteArray("REMARK foo\n") << "Notes" << QString() << false
        << QByteArray("REM Notes\nREMARK foo\n") << "Notes";
    // The line holds "REM" and its delimiter only, and still takes the description. The tab stays
    // as the delimiter, so the result is "REM\tTabbed" without an added blank. The "remind" line
    // above it is passed over.
    QTest::newRow("REM and a tab alone, a description typed: into it")
        << QByteArray("remind\r\nREM\t\r\n") << "Tabbed" << QString() << false
        << QByteArray("remind\r\nREM\tTabbed\r\n") << "Tabbed";
    QTest::newRow("empty file stays empty")
        << QByteArray() << QString() << QString() << false << QByteArray() << noDescription;
    // The button is not used here: in view mode the save goes through the menu entry, and the
    // description typed into the box is written all the same.
    QTest::newRow("view mode: the popup menu saves")
        << QByteArray("REM Old\r\n") << "Viewed" << QString() << true
        << QByteArray("REM Viewed\r\n") << "Viewed";
}

void TestEditorCommands::saveInEditMode()
{
    QFETCH(QByteArray, file);
    QFETCH(QString, typedDescription);
    QFETCH(QString, typedBody);
    QFETCH(bool, fromMenuInViewMode);
    QFETCH(QByteArray, saved);
    QFETCH(QString, label);
    EditorInstallation inst;
    formEditor *e = inst.edit("RUN.BAT", file, fromMenuInViewMode);
    QVERIFY(e);
    if (!typedDescription.isNull())
        typeDescription(e, typedDescription);
    if (!typedBody.isNull()) {
        // Puts the caret after the last character, line end included. In a file that ends in CR LF
        // the typing therefore starts on a new line; in one without, it continues the last line
        // unless the text begins with "\n".
        e->txtEdit->SendScintilla(QsciScintillaBase::SCI_DOCUMENTEND);
        // "\n" is the Enter key.
        const QStringList lines = typedBody.split(QLatin1Char('\n'));
        // Enter is pressed between the parts and not after the last one, so "cls\ndir" leaves the
        // body ending in "dir" with no line end.
        for (qsizetype i = 0; i < lines.size(); ++i) {
            if (i > 0)
                QTest::keyClick(e->txtEdit, Qt::Key_Return);
            QTest::keyClicks(e->txtEdit, lines[i]);
        }
    }
    // Taken after the typing and before the save, to show that saving does not rewrite the box.
    // The file may differ from it: with "cls" typed last the file ends in "cls\r\n", while the box
    // still ends in "cls".
    const QString before = e->txtEdit->text();
    if (fromMenuInViewMode)
        e->mnuSave->trigger();
    else
        clickSave(e);

    // Checked before the bytes, so that a refused save fails with the text of its message and not
    // just with a difference in the file.
    QCOMPARE(messages(inst.fake), QStringList());
    QCOMPARE(readFile(inst.path("RUN.BAT")), saved);
    QCOMPARE(inst.main->lblDescription->caption(), label);
    // The editor stays open with its text, and the list shows what is there.
    QVERIFY(forms::formEditor == e && e->isVisible());
    QCOMPARE(e->txtEdit->text(), before);
    // One file in the directory means one entry: the save must neither drop it from the list nor
    // add it a second time.
    QCOMPARE(inst.main->fileBatch->listCount(), 1);
    // The main window reads the same description from the file.
    if (label != noDescription)
        QCOMPARE(description_line::readDescription(inst.path("RUN.BAT")),
                 std::optional<QString>(label));
}

// Each row is a pair of edits, one to a line of the body and one to the description box, and the
// bytes they must give together. The rule they trace: a description from the box goes into the
// body's description line unless the user has changed that line as well; then the typed line stays
// and the description goes on top.
void TestEditorCommands::saveKeepsWhatWasTyped_data()
{
    QTest::addColumn<QByteArray>("file");
    QTest::addColumn<int>("line"); // the body's line typed over; -1: none
    QTest::addColumn<QString>("lineText");
    QTest::addColumn<QString>("description");   // typed into the box; null: left as it was opened
    QTest::addColumn<bool>("descriptionFirst"); // the box typed into before the body
    QTest::addColumn<QByteArray>("saved");
    QTest::addColumn<QString>("label");
    const QByteArray file("@echo off\r\nREM Alpha file\r\necho a\r\n");
    const QString runs = QStringLiteral("REM Runs the nightly backup");
    const QByteArray edited("@echo off\r\nREM Runs the nightly backup\r\necho a\r\n");
    // A null string, which means "not typed" in the description column. In lineText it is a
    // filler, since the body is typed into only when line is 0 or more.
    const QString none;

    QTest::newRow("neither") << file << -1 << none << none << false << file << "Alpha file";
    QTest::newRow("the body's description line only")
        << file << 1 << runs << none << false << edited << "Runs the nightly backup";
    QTest::newRow("the description only")
        << file << -1 << none << "Nightly" << false
        << QByteArray("@echo off\r\nREM Nightly\r\necho a\r\n") << "Nightly";
    // Both texts are the user's, so neither may be lost: "Nightly" becomes a new first line and
    // the retyped REM line stays below it. The label shows the first of the two. The next row has
    // the same edits in the other order and expects the same bytes.
    QTest::newRow("both, the body first")
        << file << 1 << runs << "Nightly" << false << "REM Nightly\r\n" + edited << "Nightly";
    QTest::newRow("both, the description first")
        << file << 1 << runs << "Nightly" << true << "REM Nightly\r\n" + edited << "Nightly";
    // When the retyped line already says what the box says, nothing is added on top, as that would
    // give the file the same description twice.
    QTest::newRow("both, to the same words")
        << file << 1 << "REM Nightly"
        << "Nightly" << true << QByteArray("@echo off\r\nREM Nightly\r\necho a\r\n") << "Nightly";
    QTest::newRow("a command and the description")
        << file << 2 << "echo b"
        << "Nightly" << false << QByteArray("@echo off\r\nREM Nightly\r\necho b\r\n") << "Nightly";
    // The emptied line is no longer a description line, so there is nothing to write into. The
    // empty line itself is kept as the user left it.
    QTest::newRow("the description line emptied, a new description: on top")
        << file << 1 << ""
        << "Nightly" << false << QByteArray("REM Nightly\r\n@echo off\r\n\r\necho a\r\n")
        << "Nightly";
    // An empty box asks for nothing, so the line typed in the body stands and supplies the label
    // too.
    QTest::newRow("the box emptied, the line edited: the body as it stands")
        << file << 1 << runs << "" << false << edited << "Runs the nightly backup";
    // The main window reads its label from the saved body, so a description typed straight into
    // the text is shown without the box being used. Its lower-case "rem" is kept.
    QTest::newRow("a description line typed where there was none")
        << QByteArray("echo a\r\n") << 0 << "rem Typed here" << none << false
        << QByteArray("rem Typed here\r\n") << "Typed here";
    // A command that begins with the letters: never taken for the description nor written over.
    const QByteArray remind("@echo off\r\nremind /today\r\necho done\r\n");
    const QString reminders = QStringLiteral("Shows the reminders");
    QTest::newRow("remind: neither")
        << remind << -1 << none << none << false << remind << noDescription;
    QTest::newRow("remind: the body only")
        << remind << 1 << "remind /tomorrow" << none << false
        << QByteArray("@echo off\r\nremind /tomorrow\r\necho done\r\n") << noDescription;
    QTest::newRow("remind: the description only")
        << remind << -1 << none << reminders << false << "REM Shows the reminders\r\n" + remind
        << reminders;
    QTest::newRow("remind: both")
        << remind << 2 << "echo later" << reminders << true
        << QByteArray("REM Shows the reminders\r\n@echo off\r\nremind /today\r\necho later\r\n")
        << reminders;
    // "REMARK foo" replaces the only description line with a command, so the description finds no
    // line to go into and must not overwrite the command.
    QTest::newRow("REMARK typed over the description line: the description on top")
        << file << 1 << "REMARK foo"
        << "Nightly" << false << QByteArray("REM Nightly\r\n@echo off\r\nREMARK foo\r\necho a\r\n")
        << "Nightly";
    // LF lines: each sequence keeps them.
    const QByteArray lfFile("@echo off\nREM Alpha file\necho a\n");
    QTest::newRow("LF: neither") << lfFile << -1 << none << none << false << lfFile << "Alpha file";
    QTest::newRow("LF: the body's description line only")
        << lfFile << 1 << runs << none << false
        << QByteArray("@echo off\nREM Runs the nightly backup\necho a\n")
        << "Runs the nightly backup";
    QTest::newRow("LF: the description only")
        << lfFile << -1 << none << "Nightly" << false
        << QByteArray("@echo off\nREM Nightly\necho a\n") << "Nightly";
    QTest::newRow("LF: both")
        << lfFile << 1 << runs << "Nightly" << true
        << QByteArray("REM Nightly\n@echo off\nREM Runs the nightly backup\necho a\n") << "Nightly";
    // Longer than the box's 256 characters: opened and saved unchanged, every byte stays; the main
    // window shows as much of it as it reads of any description.
    for (const int length : {300, 70000}) {
        // The length is that of the line without its line end: 300 means "REM " and 296 letters.
        // The expected label is cut at maxDescriptionLength where the letters run past it, while
        // the file must keep all of them.
        const QByteArray longFile = "REM " + QByteArray(length - 4, 'L') + "\r\necho\r\n";
        QTest::addRow("a REM line of %d bytes, unchanged", length)
            << longFile << -1 << none << none << false << longFile
            << QString(qMin<qsizetype>(length - 4, description_line::maxDescriptionLength), 'L');
    }
    // A line far longer than any command, after the others: the box shows it in pieces, Save
    // writes it whole, whatever else was typed.
    QByteArray veryLong("echo ");
    // Each round adds 20 bytes to the first 5, so the loop stops after 15000 rounds at 300005
    // bytes.
    while (veryLong.size() < 300000)
        veryLong += "copy %1 a:\\backup & ";
    const QByteArray withLong = file + veryLong + "\r\n";
    QTest::newRow("a very long line after: neither")
        << withLong << -1 << none << none << false << withLong << "Alpha file";
    QTest::newRow("a very long line after: the body")
        << withLong << 1 << runs << none << false << edited + veryLong + "\r\n"
        << "Runs the nightly backup";
    QTest::newRow("a very long line after: the description")
        << withLong << -1 << none << "Nightly" << false
        << "@echo off\r\nREM Nightly\r\necho a\r\n" + veryLong + "\r\n"
        << "Nightly";
    QTest::newRow("a very long line after: both") << withLong << 1 << runs << "Nightly" << true
                                                  << "REM Nightly\r\n" + edited + veryLong + "\r\n"
                                                  << "Nightly";
    // End goes to the end of the piece the caret is in, as it would on a wrapped line.
    QTest::newRow("a very long line's first piece typed over")
        << withLong << 3 << "echo b" << none << false
        << file + "echo b" + veryLong.mid(platform::longLinePiece) + "\r\n"
        << "Alpha file";
    // 4 + 296 = 300 characters, more than the box can show. The user has not seen the whole line,
    // so a new description goes on top, and the long one stays complete below it.
    const QByteArray long300 = "REM " + QByteArray(296, 'L') + "\r\necho\r\n";
    QTest::newRow("a REM line of 300 bytes, a new description: the line not cut")
        << long300 << -1 << none << "Short" << false << "REM Short\r\n" + long300 << "Short";
}

// Edits typed as a user types them, in either order: Save writes every one of them, and the main
// window shows what the saved file reads as.
void TestEditorCommands::saveKeepsWhatWasTyped()
{
    QFETCH(QByteArray, file);
    QFETCH(int, line);
    QFETCH(QString, lineText);
    QFETCH(QString, description);
    QFETCH(bool, descriptionFirst);
    QFETCH(QByteArray, saved);
    QFETCH(QString, label);
    EditorInstallation inst;
    formEditor *e = inst.edit("RUN.BAT", file);
    QVERIFY(e);
    // Called either before or after the body is typed, so that one row can state the order of the
    // edits. A null description leaves the box untouched; an empty one clears it.
    auto typeIntoBox = [&] {
        if (!description.isNull())
            typeDescription(e, description);
    };
    if (descriptionFirst)
        typeIntoBox();
    if (line >= 0)
        typeBodyLine(e, line, lineText);
    if (!descriptionFirst)
        typeIntoBox();
    const QString typed = e->txtEdit->text();
    // Every row that types anything ends with a text other than the one opened, so the flag must
    // be set exactly for those rows. It is checked before the save because the save is expected to
    // clear it.
    QCOMPARE(e->hasUnsavedChanges(), line >= 0 || !description.isNull());
    clickSave(e);

    QCOMPARE(messages(inst.fake), QStringList());
    QCOMPARE(readFile(inst.path("RUN.BAT")), saved);
    QCOMPARE(inst.main->lblDescription->caption(), label);
    // readDescription answers nullopt where the main window shows its fixed text, so that label is
    // translated before the comparison.
    QCOMPARE(description_line::readDescription(inst.path("RUN.BAT")),
             label == noDescription ? std::nullopt : std::optional<QString>(label));
    // The editor keeps what was typed, and has nothing left to lose.
    QCOMPARE(e->txtEdit->text(), typed);
    QVERIFY(!e->hasUnsavedChanges());
}

// The editor stays open while the user highlights another file in the main window: a Save then
// leaves that file's description on show, and the next highlight of the saved one reads it anew.
void TestEditorCommands::descriptionShownIsTheHighlightedFiles()
{
    EditorInstallation inst;
    writeFile(inst.path("OTHER.BAT"), "REM Other one\r\n");
    formEditor *e = inst.edit("RUN.BAT", "REM Run\r\necho\r\n");
    QVERIFY(e);
    inst.highlight("OTHER.BAT");
    QCOMPARE(inst.main->lblDescription->caption(), QStringLiteral("Other one"));
    typeDescription(e, "Runs it");
    clickSave(e);
    // The file is checked first: without that, the unchanged caption below would also pass if the
    // save had done nothing.
    QCOMPARE(readFile(inst.path("RUN.BAT")), QByteArray("REM Runs it\r\necho\r\n"));
    QCOMPARE(inst.main->lblDescription->caption(), QStringLiteral("Other one"));
    inst.highlight("RUN.BAT");
    QCOMPARE(inst.main->lblDescription->caption(), QStringLiteral("Runs it"));
}

void TestEditorCommands::realFilesComeBackAsTheyWere_data()
{
    QTest::addColumn<QString>("path");
    QDirIterator files(QStringLiteral(KESTROVA_CORPUS_DIR), QDir::Files,
                       QDirIterator::Subdirectories);
    QStringList paths;
    while (files.hasNext())
        paths << files.next();
    // A directory is listed in no fixed order, so the paths are sorted to give the rows the same
    // order on every run.
    paths.sort();
    // Guards against a corpus that is there but nearly empty, with which the test would pass
    // without testing much. The count includes the .md files, which get no row.
    QVERIFY(paths.size() >= 10);
    for (const QString &p : paths) {
        if (!p.endsWith(".md"))
            QTest::newRow(qPrintable(QFileInfo(p).fileName())) << p;
    }
}

// Opened from the main window and saved unchanged, a real file keeps every byte, twice over; with
// a new description, only its description line changes, or it gains one on top ended as its lines.
void TestEditorCommands::realFilesComeBackAsTheyWere()
{
    QFETCH(QString, path);
    const QByteArray original = readFile(path);
    EditorInstallation inst;
    writeFile(inst.path("REAL.BAT"), original);
    // The second round opens the editor again on the file the first one wrote, and both results
    // are compared with the original bytes, so the rounds cannot drift apart unnoticed.
    for (int round = 0; round < 2; ++round) {
        formEditor *e = inst.open("REAL.BAT");
        QVERIFY(e);
        clickSave(e);
        QCOMPARE(messages(inst.fake), QStringList());
        QCOMPARE(readFile(inst.path("REAL.BAT")), original);
        e->close();
        // Objects deleted with deleteLater wait for an event loop, which this test does not run
        // between rounds. Delivering those events here lets the closed editor go before open() is
        // called again.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    formEditor *e = inst.open("REAL.BAT");
    QVERIFY(e);
    const QByteArray typed("Typed here");
    typeDescription(e, QString::fromLatin1(typed));
    clickSave(e);
    QCOMPARE(messages(inst.fake), QStringList());
    const QByteArray saved = readFile(inst.path("REAL.BAT"));
    // A line added on top leaves the whole original as the tail of the saved file, and only then
    // is the file longer with that tail. In the other case the description was written into an
    // existing line.
    if (saved.endsWith(original) && saved.size() > original.size()) {
        // A new first line, ended with the file's most common line end (CR LF in one without any).
        const qsizetype crLfs = original.count("\r\n"), lfs = original.count('\n') - crLfs,
                        crs = original.count('\r') - crLfs;
        // Pairs were taken out of the LF and CR counts above, so a CR LF is counted once. CR LF
        // wins a tie with either of the others, and LF wins a tie with CR: 3 CR LF and 3 LF give
        // CR LF, and a file with no line end gives 0, 0, 0 and so CR LF as well.
        const QByteArray lineEnd = crLfs >= lfs && crLfs >= crs ? "\r\n" : lfs >= crs ? "\n" : "\r";
        QCOMPARE(saved.first(saved.size() - original.size()), "REM " + typed + lineEnd);
    } else {
        // The first difference is in the description line, after its "REM" and delimiter; the rest
        // of that line gives way to the typed text, its line end and every other byte stay.
        qsizetype differs = 0;
        while (saved[differs] == original[differs])
            ++differs;
        // The first difference may lie well inside the line, since old and new words can begin
        // alike: "REM Test" and "REM Typed here" differ only at index 5. The walk back finds where
        // the line starts, stopping after an LF, after a CR or at the start of the file.
        qsizetype lineStart = differs;
        while (lineStart > 0 && original[lineStart - 1] != '\n' && original[lineStart - 1] != '\r')
            --lineStart;
        qsizetype lineEnd = lineStart;
        while (lineEnd < original.size() && original[lineEnd] != '\n' && original[lineEnd] != '\r')
            ++lineEnd;
        // "REM" and its delimiter make 4 bytes, which must survive. A line of just "REM" has only
        // 3; then those are kept and the comparison below expects a blank put in before the typed
        // text.
        const qsizetype kept = qMin<qsizetype>(4, lineEnd - lineStart);
        // Makes sure that the line that changed was a description in the original, so that a save
        // which wrote over a command fails here.
        QVERIFY(description_line::isDescriptionLine(original.sliced(lineStart, kept)));
        // Rebuilds the whole expected file: everything up to and including the kept prefix, the
        // typed words, then the original from the line's end onward. Any other changed byte makes
        // this fail.
        QCOMPARE(saved, original.first(lineStart + kept) + (kept < 4 ? " " : "") + typed
                            + original.sliced(lineEnd));
    }
    QCOMPARE(inst.main->lblDescription->caption(), QString::fromLatin1(typed));
    QCOMPARE(description_line::readDescription(inst.path("REAL.BAT")),
             std::optional<QString>(typed));
}

void TestEditorCommands::longDescriptionWithAccentsRoundTrips()
{
    EditorInstallation inst;
    formEditor *e = inst.edit("LONG.BAT", "REM short\r\necho\r\n");
    QString description;
    // Fourteen letters and signs and a blank. The last four before the blank are outside Latin-1,
    // so a plain Latin-1 conversion would lose them.
    const QString letters = QString::fromUtf8(
        "\u00e9\u00c4\u00f6\u00fc\u00df\u00e7\u00f1\u00f8\u00e5\u00ff\u0160\u017e\u0152\u20ac ");
    while (description.size() < 256)
        description += letters;
    // 18 rounds of 15 characters give 270; cut to 256, the text is 17 full rounds and one more
    // letter, so it ends in a letter and not in a blank.
    description.truncate(256);
    typeDescription(e, description);
    // All 256 characters must fit in the box; one dropped here would otherwise look like a fault
    // of the save.
    QCOMPARE(e->txtDescription->text(), description);
    clickSave(e);
    QCOMPARE(messages(inst.fake), QStringList());
    const QByteArray bytes = readFile(inst.path("LONG.BAT"));
    QCOMPARE(bytes, "REM " + platform::encode8bit(description) + "\r\necho\r\n");
    // The line's CR stands at 260 only if each of the 256 characters became a single byte after
    // the 4 of "REM ". UTF-8 would push it further.
    QCOMPARE(bytes.indexOf("\r\n"), 4 + 256); // one byte a character
    QCOMPARE(description_line::readDescription(inst.path("LONG.BAT")),
             std::optional<QString>(description));
    QCOMPARE(inst.main->lblDescription->caption(), description);
}

// Text pasted with line breaks would put its later lines into the batch file as commands.
void TestEditorCommands::pastedLineBreaksBecomeBlanks()
{
    EditorInstallation inst;
    formEditor *e = inst.edit("P.BAT", "REM x\r\necho\r\n");
    e->txtDescription->setFocus();
    typeDescription(e, "AB");
    // Between A and B, so the result shows that the paste goes in at the caret and leaves the text
    // on both sides.
    e->txtDescription->setCursorPosition(1);
    // One line break of each kind: CR LF, LF and CR. The CR LF must give one blank and not two.
    QGuiApplication::clipboard()->setText("one\r\ndel *.*\ntwo\rthree");
    QTest::keyClick(e->txtDescription, Qt::Key_V, Qt::ControlModifier);
    QCOMPARE(e->txtDescription->text(), QStringLiteral("Aone del *.* two threeB"));
    // The pasted text is 21 characters after the breaks became blanks, and the caret started at 1,
    // so it ends at 22, just before B.
    QCOMPARE(e->txtDescription->cursorPosition(), 22);
    clickSave(e);
    QCOMPARE(readFile(inst.path("P.BAT")), QByteArray("REM Aone del *.* two threeB\r\necho\r\n"));
}

void TestEditorCommands::saveInNewMode_data()
{
    // The number of answers is also the number of saves: a row with two makes the test change the
    // body and save again.
    QTest::addColumn<QStringList>("answers"); // the dialog's answer at each Save: "" cancels
    QTest::addColumn<QString>("description");
    QTest::addColumn<QStringList>("files"); // what the batch directory holds afterwards
    QTest::addColumn<QByteArray>("saved");  // NEW.BAT's bytes
    QTest::addColumn<QString>("label");

    QTest::newRow("cancelled: nothing written, nothing said")
        << QStringList{""} << "Typed" << QStringList{"OLD.BAT"} << QByteArray() << "Old one";
    QTest::newRow("a name chosen")
        << QStringList{"NEW.BAT"} << "Typed" << QStringList{"NEW.BAT", "OLD.BAT"}
        << QByteArray("REM Typed\r\necho new\r\n") << "";
    // Unlike in edit mode, the blank is written here: "REM " followed by it gives two blanks. Only
    // a box emptied altogether leaves the line out, as the next row shows.
    QTest::newRow("the box's own blank written")
        << QStringList{"NEW.BAT"} << " " << QStringList{"NEW.BAT", "OLD.BAT"}
        << QByteArray("REM  \r\necho new\r\n") << "";
    QTest::newRow("no description")
        << QStringList{"NEW.BAT"} << "" << QStringList{"NEW.BAT", "OLD.BAT"}
        << QByteArray("echo new\r\n") << "";
    // Cancelling the second dialog does not cancel the save. The file named the first time is
    // written again, with the added line "more", and its description is then on the label.
    QTest::newRow("second Save, cancelled: the file chosen first")
        << QStringList{"NEW.BAT", ""} << "Typed" << QStringList{"NEW.BAT", "OLD.BAT"}
        << QByteArray("REM Typed\r\necho new\r\nmore\r\n") << "Typed";
    // The second name takes the second text, so NEW.BAT must still hold what the first save wrote,
    // without "more".
    QTest::newRow("second Save, another name") << QStringList{"NEW.BAT", "SECOND.BAT"} << "Typed"
                                               << QStringList{"NEW.BAT", "OLD.BAT", "SECOND.BAT"}
                                               << QByteArray("REM Typed\r\necho new\r\n") << "";
}

void TestEditorCommands::saveInNewMode()
{
    QFETCH(QStringList, answers);
    QFETCH(QString, description);
    QFETCH(QStringList, files);
    QFETCH(QByteArray, saved);
    QFETCH(QString, label);
    EditorInstallation inst;
    writeFile(inst.path("OLD.BAT"), "REM Old one\r\n");
    inst.highlight("OLD.BAT");
    // An empty answer stays empty, since that is how the fake dialog is told to cancel. Any other
    // becomes a full path in the batch directory. The answers must be queued before the editor
    // runs, as the dialogs open during the clicks.
    for (const QString &a : answers)
        inst.fake.saveAsAnswers << (a.isEmpty() ? a : inst.path(a));
    QString editFile;
    inst.inNewMode([&](formEditor *e) {
        e->txtEdit->setText("echo new\r\n");
        typeDescription(e, description);
        clickSave(e);
        if (answers.size() > 1) {
            e->txtEdit->setText("echo new\r\nmore\r\n");
            clickSave(e);
        }
        // Copied out while the form is in use, because the comparison comes after inNewMode has
        // returned.
        editFile = e->EditFile;
    });

    QCOMPARE(messages(inst.fake), QStringList());
    // In new mode each Save asks for a name, the second one too, although the file has been named
    // by then.
    QCOMPARE(inst.fake.saveAsDialogs.size(), answers.size());
    for (const platform::CommonDialog &d : inst.fake.saveAsDialogs) {
        QCOMPARE(d.title, QStringLiteral("Batch Editor"));
        QCOMPARE(d.filter, QStringLiteral("Batch (*.bat)|*.bat"));
        QCOMPARE(d.defaultExt, QStringLiteral(".bat"));
        QCOMPARE(d.flags, 0xC02);
        QCOMPARE(d.initialDir, BatchPath);
        QVERIFY(!d.cancelError);
    }
    // QDir lists by name, so the expected lists are written in that order. Hidden files are
    // included so that a temporary file left behind by the save would be noticed.
    QCOMPARE(QDir(inst.batchDir).entryList(QDir::Files | QDir::Hidden), files);
    if (files.contains("NEW.BAT"))
        QCOMPARE(readFile(inst.path("NEW.BAT")), saved);
    QCOMPARE(readFile(inst.path("OLD.BAT")), QByteArray("REM Old one\r\n"));
    QCOMPARE(inst.main->lblDescription->caption(), label);
    // The list shows the new files; its count line is the main window's own business.
    QStringList listed;
    for (int i = 0; i < inst.main->fileBatch->listCount(); ++i)
        listed << inst.main->fileBatch->list(i);
    QCOMPARE(listed, files);
    // A name given last wins. If the last dialog was cancelled, the name from the first save
    // stays; if that was the only dialog, the editor still has no file.
    QCOMPARE(editFile, answers.last().isEmpty()
                           ? (answers.size() > 1 ? inst.path(answers.first()) : QString())
                           : inst.path(answers.last()));
}

void TestEditorCommands::refusedSaveChangesNothing_data()
{
    // The word picks the obstacle that the test sets up, and the second column is the error whose
    // text the user must then see.
    QTest::addColumn<QString>("how");
    QTest::addColumn<int>("error");
    QTest::newRow("read-only file system") << "read-only" << int(platform::ERR_PERMISSION_DENIED);
    QTest::newRow("full disk") << "full" << int(platform::ERR_DISK_FULL);
    QTest::newRow("the directory vanished") << "vanished" << int(platform::ERR_PATH_NOT_FOUND);
    QTest::newRow("a directory in the file's place")
        << "directory" << int(platform::ERR_PATH_FILE_ACCESS);
    QTest::newRow("new mode, a read-only directory chosen")
        << "new read-only" << int(platform::ERR_PERMISSION_DENIED);
}

// The user is told, the old file is as it was, and the editor keeps the text for another try.
void TestEditorCommands::refusedSaveChangesNothing()
{
    QFETCH(QString, how);
    QFETCH(int, error);
    EditorInstallation inst;
    const QByteArray old("REM Old\r\necho old\r\n");
    std::unique_ptr<TmpfsMount> disk;
    if (how == "full" || how.endsWith("read-only")) {
        // Root writes past permission bits; a read-only mount stops it as it stops anyone.
        disk = std::make_unique<TmpfsMount>(inst.batchDir, 64 * 1024);
        // If the mount cannot be had, the read-only rows fall back on permission bits, which do
        // not stop root. Run as root without the mount, the save would succeed and the row would
        // prove nothing, so it is skipped with the reason.
        if (!disk->mounted() && ::geteuid() == 0)
            QSKIP(qPrintable(disk->why()));
    }
    const QString file = inst.path("RUN.BAT");
    // 300 KiB of text cannot fit on the 64 KiB disk, so the write fails for lack of space, while
    // the small old file fits easily.
    const QString text =
        how == "full" ? QString(300 * 1024, 'x') + "\r\n" : QStringLiteral("echo new\r\n");

    // Either way, files in the directory can still be read, so the old content can be checked
    // afterwards. The permission bits are set back after the attempt, so that the directory can be
    // cleared away.
    auto makeReadOnly = [&] {
        if (disk->mounted())
            QVERIFY(disk->makeReadOnly());
        else
            QVERIFY(::chmod(QFile::encodeName(inst.batchDir).constData(), 0555) == 0);
    };
    // The obstacle is put in place only after the typing and right before the click, so that
    // opening and editing go normally and the save alone meets it. A failed check in here leaves
    // just the lambda, but the row still counts as failed.
    auto attempt = [&](formEditor *e) {
        e->txtEdit->setText(text);
        typeDescription(e, "New");
        if (how == "read-only" || how == "new read-only")
            makeReadOnly();
        else if (how == "vanished")
            QVERIFY(QDir(inst.batchDir).removeRecursively());
        else if (how == "directory")
            QVERIFY(QFile::remove(file) && QDir().mkdir(file));
        clickSave(e);
        QVERIFY(e->isVisible());
        QCOMPARE(e->txtEdit->text(), text);
        QCOMPARE(e->txtDescription->text(), QStringLiteral("New"));
    };

    QString editFile;
    if (how == "new read-only") {
        writeFile(file, old);
        inst.highlight("RUN.BAT");
        // The dialog itself succeeds and gives a name; it is the write to that name that is
        // refused.
        inst.fake.saveAsAnswers << inst.path("NEW.BAT");
        inst.inNewMode([&](formEditor *e) {
            attempt(e);
            editFile = e->EditFile;
        });
        QCOMPARE(editFile, QString()); // not named by a save that did not happen
    } else {
        formEditor *e = inst.edit("RUN.BAT", old);
        QVERIFY(e);
        attempt(e);
    }
    ::chmod(QFile::encodeName(inst.batchDir).constData(), 0755);

    // One box and no more: a save that fails must not report the same trouble twice.
    QCOMPARE(inst.fake.msgBoxes.size(), 1);
    // Only the start is compared: the error's own text and a line break. What follows it may vary
    // from case to case.
    QVERIFY2(inst.fake.msgBoxes[0].text.startsWith(platform::errorText(error) + "\r\n"),
             qPrintable(inst.fake.msgBoxes[0].text));
    if (how == "vanished") {
        // The save must not create the missing directory again to make room for the file.
        QVERIFY(!QFileInfo::exists(inst.batchDir));
    } else if (how == "directory") {
        QVERIFY(QFileInfo(file).isDir());
    } else {
        QCOMPARE(readFile(file), old);
        // The listing takes in hidden entries and directories, so neither a partly written file
        // nor NEW.BAT may be left next to the old one.
        QCOMPARE(
            QDir(inst.batchDir).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
            QStringList{"RUN.BAT"});
    }
    // The main window shows what the file holds, not what failed to be written.
    QCOMPARE(inst.main->lblDescription->caption(), QStringLiteral("Old"));
}

void TestEditorCommands::fileDeletedMeanwhile_data()
{
    QTest::addColumn<int>("answer");
    QTest::newRow("saved anew") << int(platform::IDYES);
    QTest::newRow("not saved") << int(platform::IDNO);
}

// Nothing is typed here, so the save has no change to write; with the file gone, the user is asked
// all the same. Yes must bring back the full text and No must leave the file missing, with the
// editor open and its text intact in both cases.
void TestEditorCommands::fileDeletedMeanwhile()
{
    QFETCH(int, answer);
    EditorInstallation inst;
    formEditor *e = inst.edit("GONE.BAT", "REM Old\r\necho\r\n");
    QVERIFY(e);
    QVERIFY(QFile::remove(inst.path("GONE.BAT")));
    // Queued before the click, because the question is asked while the save is running.
    inst.fake.msgBoxAnswers << answer;
    clickSave(e);
    QCOMPARE(inst.fake.msgBoxes.size(), 1);
    QCOMPARE(inst.fake.msgBoxes[0].buttons, int(platform::MB_YESNO));
    // The question begins with the full path on a line of its own, so the user can see which file
    // is missing.
    QVERIFY2(inst.fake.msgBoxes[0].text.startsWith(inst.path("GONE.BAT") + "\r\n"),
             qPrintable(inst.fake.msgBoxes[0].text));
    QVERIFY(e->isVisible());
    QCOMPARE(e->txtEdit->text(), QStringLiteral("REM Old\r\necho\r\n"));
    if (answer == platform::IDYES)
        QCOMPARE(readFile(inst.path("GONE.BAT")), QByteArray("REM Old\r\necho\r\n"));
    else
        QVERIFY(!QFileInfo::exists(inst.path("GONE.BAT")));
}

void TestEditorCommands::textWithoutBytesIsRefused_data()
{
    QTest::addColumn<QString>("body");
    QTest::addColumn<QString>("description");
    QTest::addColumn<QString>("message");
    const QString tail =
        QStringLiteral(", a character that batch files cannot hold.  Nothing was saved.");
    QTest::newRow("a CJK character on line 2")
        << QString::fromUtf8("echo\r\necho \u6f22\r\n") << "Old"
        << "Line 2 holds \"\u6f22\" (U+6F22)" + tail;
    QTest::newRow("mixed line ends: a CJK character on line 4")
        << QString::fromUtf8("a\nb\rc\r\necho \u6f22\n") << "Old"
        << "Line 4 holds \"\u6f22\" (U+6F22)" + tail;
    // The emoji takes two UTF-16 units, but the message must show it whole and with its one code
    // point, U+1F600, not a half of the pair.
    QTest::newRow("an emoji on line 1") << QString::fromUtf8("echo \U0001F600\r\n") << "Old"
                                        << "Line 1 holds \"\U0001F600\" (U+1F600)" + tail;
    // The body is plain here, so the refusal comes from the description alone, and the message
    // names that box and no line number.
    QTest::newRow("an arrow in the description")
        << QStringLiteral("echo\r\n") << QString::fromUtf8("a \u2192 b")
        << "The description holds \"\u2192\" (U+2192)" + tail;
}

void TestEditorCommands::textWithoutBytesIsRefused()
{
    QFETCH(QString, body);
    QFETCH(QString, description);
    QFETCH(QString, message);
    EditorInstallation inst;
    const QByteArray old("REM Old\r\necho\r\n");
    formEditor *e = inst.edit("RUN.BAT", old);
    // Set as a whole and not typed, so that the two halves of the emoji arrive together.
    e->txtEdit->setText(body);
    typeDescription(e, description);
    clickSave(e);
    // One message only, and with the file, the text and the label checked below, it shows that the
    // bytes were tested before anything was written.
    QCOMPARE(messages(inst.fake), QStringList{message});
    QCOMPARE(readFile(inst.path("RUN.BAT")), old);
    QCOMPARE(e->txtEdit->text(), body);
    QCOMPARE(inst.main->lblDescription->caption(), QStringLiteral("Old"));
}

void TestEditorCommands::print_data()
{
    QTest::addColumn<bool>("fromMenuInViewMode");
    QTest::addColumn<bool>("dialogOk");
    // 0 stands for a printer that works; any other value is the error that the fake printer
    // reports.
    QTest::addColumn<int>("printerError");
    QTest::newRow("Print button") << false << true << 0;
    QTest::newRow("view mode, popup menu") << true << true << 0;
    QTest::newRow("dialog cancelled: nothing printed") << false << false << 0;
    QTest::newRow("printer failed: the user is told")
        << false << true << int(platform::ERR_PRINTER);
}

void TestEditorCommands::print()
{
    QFETCH(bool, fromMenuInViewMode);
    QFETCH(bool, dialogOk);
    QFETCH(int, printerError);
    EditorInstallation inst;
    formEditor *e = inst.edit("P.BAT", "REM Prints\r\n@echo off\r\n\tdir\r\n", fromMenuInViewMode);
    inst.fake.printDialogAnswers << dialogOk;
    inst.fake.printerError = printerError;
    if (fromMenuInViewMode)
        e->mnuPrint->trigger();
    else
        QTest::mouseClick(e->cmdPrint, Qt::LeftButton);

    // The dialog opens once in every row, also where nothing is printed: a cancelled dialog and a
    // failed printer both come after it.
    QCOMPARE(inst.fake.printDialogs, 1);
    // The body as one item and a line end; no description, name or page number of its own.
    const QStringList printed = dialogOk && !printerError
                                    ? QStringList{"REM Prints\r\n@echo off\r\n\tdir\r\n\r\n"}
                                    : QStringList();
    // The body already ends in CR LF, and printing adds one more, which is why the expected item
    // ends in two. The tab is passed on as it is.
    QCOMPARE(inst.fake.printed, printed);
    if (printerError)
        QCOMPARE(messages(inst.fake),
                 QStringList{platform::errorText(printerError) + "\r\n"
                             + "Program will continue without Performing the procedure."});
    else
        QCOMPARE(messages(inst.fake), QStringList());
    QVERIFY(e->isVisible());
}

void TestEditorCommands::keysSaveAndPrint_data()
{
    QTest::addColumn<bool>("viewMode");
    QTest::addColumn<bool>("inDescription"); // the focus in the description box, else in the body
    QTest::newRow("edit mode, in the body") << false << false;
    QTest::newRow("edit mode, in the description") << false << true;
    QTest::newRow("view mode, as its popup menu does") << true << false;
}

// Ctrl+S saves and Ctrl+P prints wherever the focus is in the editor.
void TestEditorCommands::keysSaveAndPrint()
{
    QFETCH(bool, viewMode);
    QFETCH(bool, inDescription);
    EditorInstallation inst;
    formEditor *e = inst.edit("K.BAT", "REM keys\r\n", viewMode);
    // Shortcuts work only in the active window, so the keys sent below would be lost if the test
    // did not wait.
    QVERIFY(QTest::qWaitForWindowActive(e));
    // The two boxes are of different types, so one side is cast to give the conditional expression
    // a common type.
    QWidget *box = inDescription ? static_cast<QWidget *>(e->txtDescription) : e->txtEdit;
    box->setFocus();
    // These keys go to the body directly, wherever the focus is, so the text to be saved is the
    // same in all rows. Only Ctrl+S and Ctrl+P are sent to the focused box.
    QTest::keyClick(e->txtEdit, Qt::Key_End, Qt::ControlModifier);
    QTest::keyClicks(e->txtEdit, "echo k");
    QTest::keyClick(box, Qt::Key_S, Qt::ControlModifier);
    QCOMPARE(readFile(inst.path("K.BAT")), QByteArray("REM keys\r\necho k\r\n"));
    QTest::keyClick(box, Qt::Key_P, Qt::ControlModifier);
    QCOMPARE(inst.fake.printDialogs, 1);
    // File and print end in the same CR LF for different reasons. The box holds "echo k" without a
    // line end; the save adds one because the file had one, and the print adds one after any body.
    QCOMPARE(inst.fake.printed, QStringList{"REM keys\r\necho k\r\n"});
    QCOMPARE(messages(inst.fake), QStringList());
    // Neither key typed anything.
    QCOMPARE(e->txtEdit->text(), QStringLiteral("REM keys\r\necho k"));
    QCOMPARE(e->txtDescription->text(), QStringLiteral("keys"));
}

void TestEditorCommands::clipboardCommands_data()
{
    QTest::addColumn<QString>("command"); // Cut, Copy or Paste
    QTest::addColumn<bool>("fromMenuInViewMode");
    QTest::addColumn<int>("from"); // the selection in txtEdit, CR LF two characters: from,
                                   // length (0: only a caret)
    QTest::addColumn<int>("length");
    QTest::addColumn<bool>("focusInDescription"); // with a selection of its own there
    QTest::addColumn<std::optional<QString>>("clipboardBefore");
    QTest::addColumn<QString>("textAfter");
    QTest::addColumn<std::optional<QString>>("clipboardAfter");
    QTest::addColumn<QString>("message");
    const QString text = QStringLiteral("echo one\r\necho two\r\n");
    const std::optional<QString> none;
    const std::optional<QString> old = QStringLiteral("old");

    QTest::newRow("Copy: the selection, across a line end")
        << "Copy" << false << 5 << 9 << false << old << text
        << std::optional<QString>("one\r\necho") << "";
    // The first line takes 10 characters and "echo " 5 more, so 15 is the "t" of "two". The
    // description has a selection of its own, which must not be the one copied.
    QTest::newRow("Copy: txtEdit's selection, though the focus was in the description")
        << "Copy" << false << 15 << 3 << true << none << text << std::optional<QString>("two")
        << "";
    // nullopt in clipboardAfter means that the old text is gone, although nothing was copied. The
    // Cut row without a selection expects the same.
    QTest::newRow("Copy, nothing selected: told, and the clipboard emptied")
        << "Copy" << false << 3 << 0 << false << old << text << none
        << "No text selected.  Nothing to copy.";
    // The selection takes in the line's CR LF, so cutting it joins the two lines: "echo " and
    // "echo two".
    QTest::newRow("Cut: taken out of the text")
        << "Cut" << false << 5 << 5 << false << none << "echo echo two\r\n"
        << std::optional<QString>("one\r\n") << "";
    QTest::newRow("Cut in view mode, from the popup menu")
        << "Cut" << true << 0 << 5 << false << none << "one\r\necho two\r\n"
        << std::optional<QString>("echo ") << "";
    QTest::newRow("Cut, nothing selected") << "Cut" << false << 0 << 0 << false << old << text
                                           << none << "No text selected.  Nothing to cut.";
    QTest::newRow("Paste replaces the selection")
        << "Paste" << false << 5 << 3 << false << std::optional<QString>("ONE")
        << "echo ONE\r\necho two\r\n"
        << std::optional<QString>("ONE") << "";
    QTest::newRow("Paste at the caret, lines and all, from the description's focus")
        << "Paste" << false << 10 << 0 << true << std::optional<QString>("cls\r\n")
        << "echo one\r\ncls\r\necho two\r\n"
        << std::optional<QString>("cls\r\n") << "";
    // The selection must survive: a paste that cleared it first and then found nothing to insert
    // would lose "one".
    QTest::newRow("Paste without text on the clipboard: nothing")
        << "Paste" << false << 5 << 3 << false << none << text << none << "";
    QTest::newRow("Paste in view mode, from the popup menu")
        << "Paste" << true << 0 << 0 << false << std::optional<QString>("@") << "@" + text
        << std::optional<QString>("@") << "";
}

void TestEditorCommands::clipboardCommands()
{
    QFETCH(QString, command);
    QFETCH(bool, fromMenuInViewMode);
    QFETCH(int, from);
    QFETCH(int, length);
    QFETCH(bool, focusInDescription);
    QFETCH(std::optional<QString>, clipboardBefore);
    QFETCH(QString, textAfter);
    QFETCH(std::optional<QString>, clipboardAfter);
    QFETCH(QString, message);
    EditorInstallation inst;
    formEditor *e = inst.edit("C.BAT", "echo one\r\necho two\r\n", fromMenuInViewMode);
    e->show();
    QVERIFY(QTest::qWaitForWindowActive(e));
    // Made before the focus moves to the description, so the row also shows that the body keeps
    // its selection while it is without focus.
    select(e->txtEdit, from, length);
    if (focusInDescription) {
        e->txtDescription->setFocus();
        e->txtDescription->setText("described");
        e->txtDescription->selectAll();
    }
    // The buttons and menu entries are checked against the fake platform's clipboard, while
    // standardKeysInBothTextBoxes checks the keys against Qt's own.
    inst.fake.clipboard = clipboardBefore;

    QPushButton *button = command == "Cut"    ? e->cmdCut
                          : command == "Copy" ? e->cmdCopy
                                              : e->cmdPaste;
    QAction *entry = command == "Cut" ? e->mnuCut : command == "Copy" ? e->mnuCopy : e->mnuPaste;
    if (fromMenuInViewMode) {
        // In view mode the buttons are off and only the menu entries do the work, so the rows for
        // that mode would pass nothing if clicked.
        QVERIFY(!button->isEnabled());
        entry->trigger();
    } else {
        QTest::mouseClick(button, Qt::LeftButton);
    }

    QCOMPARE(e->txtEdit->text(), textAfter);
    QCOMPARE(inst.fake.clipboard, clipboardAfter);
    QCOMPARE(messages(inst.fake), message.isEmpty() ? QStringList() : QStringList{message});
    // Focus ends in the body after each command, also after one that did nothing or was started
    // from the description, so that the user can go on typing there.
    QCOMPARE(e->focusWidget(), e->txtEdit);
    if (focusInDescription)
        QCOMPARE(e->txtDescription->text(), QStringLiteral("described"));
}

void TestEditorCommands::popupMenuOnlyForTheRightButtonOverTheText()
{
    EditorInstallation inst;
    formEditor *e = inst.edit("M.BAT", "echo one\r\n");
    e->show();
    QVERIFY(QTest::qWaitForWindowExposed(e));
    select(e->txtEdit, 5, 3);
    QWidget *area = e->txtEdit->viewport();
    const QPoint at(40, 8);

    for (Qt::MouseButton other : {Qt::LeftButton, Qt::MiddleButton}) {
        QTest::mousePress(e->txtDescription, other, {}, {5, 5});
        QTest::mouseRelease(e->txtDescription, other, {}, {5, 5});
        QVERIFY(!e->mnuFile->isVisible());
    }
    // The press and the release are both sent, since a menu may open on either. No popup of any
    // kind may be up afterwards, not just mnuFile.
    QTest::mousePress(e->txtDescription, Qt::RightButton, {}, {5, 5});
    QTest::mouseRelease(e->txtDescription, Qt::RightButton, {}, {5, 5});
    QCOMPARE(QApplication::activePopupWidget(), nullptr); // no menu of the box's own either
    QTest::mousePress(area, Qt::MiddleButton, {}, at);
    QTest::mouseRelease(area, Qt::MiddleButton, {}, at);
    QVERIFY(!e->mnuFile->isVisible());

    // Opened where the button went down, the selection left as it was for the menu's commands.
    QTest::mousePress(area, Qt::RightButton, {}, at);
    // Tried repeatedly, because the menu may appear only once further events have been handled.
    QTRY_VERIFY(e->mnuFile->isVisible());
    QCOMPARE(QApplication::activePopupWidget(), e->mnuFile);
    // Measured in screen coordinates; the small allowance covers an offset of a pixel or two
    // between the pointer and the menu's corner.
    QVERIFY((e->mnuFile->pos() - area->mapToGlobal(at)).manhattanLength() <= 2);
    QCOMPARE(e->txtEdit->selectedText(), QStringLiteral("one"));
    // A click on the entry itself, not a trigger(): it shows that a command chosen from the open
    // menu still finds the selection made before the right click.
    QTest::mouseClick(e->mnuFile, Qt::LeftButton, {},
                      e->mnuFile->actionGeometry(e->mnuCut).center());
    QTRY_VERIFY(!e->mnuFile->isVisible());
    QCOMPARE(e->txtEdit->text(), QStringLiteral("echo \r\n"));
    QCOMPARE(inst.fake.clipboard, std::optional<QString>("one"));

    // Over the scroll bars and the frame too, and no menu of their own.
    const QList<std::pair<QWidget *, QPoint>> elsewhere = {
        {e->txtEdit->verticalScrollBar(), e->txtEdit->verticalScrollBar()->rect().center()},
        {e->txtEdit->horizontalScrollBar(), e->txtEdit->horizontalScrollBar()->rect().center()},
        {e->txtEdit, QPoint(e->txtEdit->width() / 2, 1)},
    };
    for (const auto &[part, where] : elsewhere) {
        QTest::mousePress(part, Qt::RightButton, {}, where);
        QTRY_VERIFY(e->mnuFile->isVisible());
        QCOMPARE(QApplication::activePopupWidget(), e->mnuFile);
        QVERIFY((e->mnuFile->pos() - part->mapToGlobal(where)).manhattanLength() <= 2);
        // A windowing system sends a context menu event along with the right press, which
        // QTest::mousePress on a widget does not do. It is sent by hand to show that the scroll
        // bars and the frame do not put up a menu of their own over mnuFile.
        QContextMenuEvent menu(QContextMenuEvent::Mouse, where, part->mapToGlobal(where));
        QApplication::sendEvent(part, &menu);
        QCOMPARE(QApplication::activePopupWidget(), e->mnuFile);
        // Closed before the next round, so that the check there proves a new opening and not the
        // old menu still standing.
        e->mnuFile->hide();
        QTRY_VERIFY(!e->mnuFile->isVisible());
    }
}

void TestEditorCommands::helpLine_data()
{
    QTest::addColumn<QString>("control");
    QTest::addColumn<QString>("text");
    // The control column holds Qt object names, which the test looks up with findChild. Renaming a
    // control in the form therefore means changing it here.
    const struct {
        const char *control, *text;
    } table[] = {
        {"cmdSave", "Save changes made to file."},
        {"cmdPrint", "Print the file."},
        {"cmdCut", "Cut the text to the clipboard (Ctrl-X will also cut)."},
        {"cmdCopy", "Copy the text to the clipboard (Ctrl-C will also copy)."},
        {"cmdPaste", "Paste clipboard contents to textbox (Ctrl-V will also paste)."},
        {"cmdAbout", "Information about the program."},
        {"cmdExit", "Exit the program."},
        {"txtEdit", "Right-clicking the mouse will display a popup menu."},
        {"txtDescription",
         "The description is written as a REM statement. It will be placed on the top line."},
        {"pnlHelp", "This is this panel."},
    };
    for (const auto &row : table)
        QTest::newRow(row.control) << row.control << row.text;
}

// Pointer moves reach the window and go to the control under the pointer, as the windowing system
// delivers them; places without a text, and leaving, keep the last one.
void TestEditorCommands::helpLine()
{
    QFETCH(QString, control);
    QFETCH(QString, text);
    EditorInstallation inst;
    formEditor *e = inst.edit("H.BAT", "echo\r\n");
    e->show();
    QVERIFY(QTest::qWaitForWindowExposed(e));
    // The move is sent to the window in the form's coordinates, and Qt finds the control there.
    // Sending it straight to the control would skip the step that this test is about. The events
    // are then handled before the caption is read.
    auto moveTo = [e](QWidget *w, QPoint pos) {
        QTest::mouseMove(e->windowHandle(), w->mapTo(e, pos));
        QCoreApplication::processEvents();
    };
    QWidget *w = e->findChild<QWidget *>(control);
    QVERIFY(w);
    // A single blank before any move, so a text found later must come from the move and not from
    // the opening.
    QCOMPARE(e->pnlHelp->caption(), QStringLiteral(" "));
    moveTo(w, w->rect().center());
    QCOMPARE(e->pnlHelp->caption(), text);
    // A scroll bar of txtEdit is part of it.
    moveTo(e->txtEdit->verticalScrollBar(), {3, 20});
    QCOMPARE(e->pnlHelp->caption(),
             QStringLiteral("Right-clicking the mouse will display a popup menu."));
    moveTo(w,
           {w->width() / 2, 1}); // its edges may lie under a neighbour, as the layout overlaps them
    QCOMPARE(e->pnlHelp->caption(), text);
    // This label has no text of its own in the table, so the panel must keep the one from the
    // control visited before.
    moveTo(e->lblDesc, e->lblDesc->rect().center());
    QCOMPARE(e->pnlHelp->caption(), text);
    // Halfway between the right edge of one button and the left edge of the next; with edges at
    // 100 and 110 this would be 105. The point belongs to the form itself.
    const int gapX = (e->cmdPrint->geometry().right() + e->cmdCut->geometry().left()) / 2;
    moveTo(e, {gapX, 3}); // the black background between the buttons
    QCOMPARE(e->pnlHelp->caption(), text);
    // Outside the window's top left corner, which stands for the pointer leaving it.
    QTest::mouseMove(e->windowHandle(), {-50, -50});
    QCoreApplication::processEvents();
    QCOMPARE(e->pnlHelp->caption(), text);
}

void TestEditorCommands::standardKeysInBothTextBoxes_data()
{
    QTest::addColumn<bool>("description");
    QTest::newRow("txtEdit") << false;
    QTest::newRow("txtDescription") << true;
}

// Ctrl-X, Ctrl-C and Ctrl-V are the text boxes' own, on the system clipboard.
void TestEditorCommands::standardKeysInBothTextBoxes()
{
    QFETCH(bool, description);
    EditorInstallation inst;
    formEditor *e = inst.edit("K.BAT", "abc\r\n");
    e->show();
    QVERIFY(QTest::qWaitForWindowActive(e));
    QWidget *box = description ? static_cast<QWidget *>(e->txtDescription) : e->txtEdit;
    auto text = [&] { return description ? e->txtDescription->text() : e->txtEdit->text(); };
    // The file has no REM line, so the box would hold no usable text; it is given the same three
    // letters as the body to let both rows run the same steps.
    if (description)
        e->txtDescription->setText("abc");
    box->setFocus();
    // The start and end of the text: Ctrl with Home and End in the multi-line box only.
    const Qt::KeyboardModifiers whole = description ? Qt::NoModifier : Qt::ControlModifier;
    QTest::keyClick(box, Qt::Key_Home, whole);
    QTest::keyClick(box, Qt::Key_Right, Qt::ShiftModifier);
    QTest::keyClick(box, Qt::Key_C, Qt::ControlModifier);
    QCOMPARE(QGuiApplication::clipboard()->text(), QStringLiteral("a"));
    // Copying leaves the selection in place, so one more Shift+Right extends it from "a" to "ab",
    // and the cut takes both letters.
    QTest::keyClick(box, Qt::Key_Right, Qt::ShiftModifier);
    QTest::keyClick(box, Qt::Key_X, Qt::ControlModifier);
    QCOMPARE(QGuiApplication::clipboard()->text(), QStringLiteral("ab"));
    QCOMPARE(text(), description ? QStringLiteral("c") : QStringLiteral("c\r\n"));
    QTest::keyClick(box, Qt::Key_End, whole);
    QTest::keyClick(box, Qt::Key_V, Qt::ControlModifier);
    // The end of the text differs between the boxes. In the body it lies after the CR LF, so "ab"
    // lands on a second line; the single-line box has no line end, so it follows "c" directly.
    QCOMPARE(text(), description ? QStringLiteral("cab") : QStringLiteral("c\r\nab"));
}

// Supplies main() with the application object that the forms need. The .moc include after it is
// required because the class with Q_OBJECT is defined in a source file and not in a header.
QTEST_MAIN(TestEditorCommands)
#include "test_editor_commands.moc"
