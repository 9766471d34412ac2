// SPDX-License-Identifier: GPL-3.0-or-later
// The editor and another program writing its file: an editor with nothing unsaved offers the new
// text when it next becomes the active window, one with unsaved text says nothing until Save asks,
// and what leaves the bytes as they were, the editor's own Save included, asks nothing.

#include "editor_installation.h"
#include "second_writer.h"
#include "platform/platform.h"

#include <fcntl.h>
#include <sys/stat.h>

namespace {

const QByteArray loaded = "REM first\r\necho old\r\n";

QString changedQuestion(const QString &file, const QString &ending)
{
    return file + " has been changed by another program since it was opened. " + ending;
}

void anotherProgramWrites(const QString &file, const QByteArray &bytes, const QString &how)
{
    secondProcessWrites(file, bytes, how);
    QCOMPARE(readFile(file), bytes);
}

// The user goes to the main window and comes back to the editor.
void comeBack(EditorInstallation &inst, formEditor *e)
{
    inst.main->show();
    inst.main->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(inst.main.get()));
    e->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(e));
    // The look is made just after the activation.
    QTest::qWait(20);
    QCoreApplication::processEvents();
}

QStringList texts(const FakePlatform &fake)
{
    QStringList t;
    for (const auto &box : fake.msgBoxes)
        t << box.text;
    return t;
}

} // namespace

class TestOtherWriters : public QObject {
    Q_OBJECT

private slots:
    void cleanEditorOffersTheNewText_data();
    void cleanEditorOffersTheNewText();
    void unsavedTextWaitsForSave();
    void unchangedBytesAskNothing_data();
    void unchangedBytesAskNothing();
};

void TestOtherWriters::cleanEditorOffersTheNewText_data()
{
    QTest::addColumn<QString>("how");
    QTest::addColumn<int>("answer");
    QTest::newRow("in place, shown") << "in place" << int(platform::IDYES);
    QTest::newRow("by rename, shown") << "rename" << int(platform::IDYES);
    QTest::newRow("in place, kept as it was") << "in place" << int(platform::IDNO);
    QTest::newRow("by rename, kept as it was") << "rename" << int(platform::IDNO);
}

void TestOtherWriters::cleanEditorOffersTheNewText()
{
    QFETCH(QString, how);
    QFETCH(int, answer);
    EditorInstallation inst;
    const QString file = inst.path("RUN.BAT");
    QPointer<formEditor> e = inst.edit("RUN.BAT", loaded);
    QVERIFY(e);
    comeBack(inst, e);
    QCOMPARE(texts(inst.fake), QStringList()); // nothing changed yet

    const QByteArray other = "@echo off\r\nREM second\r\necho other program\r\n";
    anotherProgramWrites(file, other, how);
    inst.fake.msgBoxAnswers = {answer};
    comeBack(inst, e);
    QCOMPARE(texts(inst.fake), QStringList{changedQuestion(file, "Show the new text?")});
    QCOMPARE(inst.fake.msgBoxes[0].buttons, int(platform::MB_YESNO));
    if (answer == platform::IDYES) {
        QCOMPARE(e->txtEdit->text().toLatin1(), other);
        QCOMPARE(e->txtDescription->text(), QStringLiteral("second"));
        QVERIFY(!e->hasUnsavedChanges());
    } else {
        QCOMPARE(e->txtEdit->text().toLatin1(), loaded);
        QCOMPARE(e->txtDescription->text(), QStringLiteral("first"));
    }
    // Told once: coming back again asks nothing more.
    comeBack(inst, e);
    QCOMPARE(inst.fake.msgBoxes.size(), 1);

    // Save: over the text shown, asked only when that is not the other program's.
    inst.fake.msgBoxAnswers = {platform::IDNO};
    QTest::mouseClick(e->cmdSave, Qt::LeftButton);
    if (answer == platform::IDYES) {
        QCOMPARE(inst.fake.msgBoxes.size(), 1);
        QVERIFY(readFile(file).endsWith(other));
    } else {
        QCOMPARE(texts(inst.fake).last(), changedQuestion(file, "Save your text over it?"));
        QCOMPARE(readFile(file), other);
    }
}

// The user's text is never replaced: an edited editor says nothing when it comes back, and its
// Save asks.
void TestOtherWriters::unsavedTextWaitsForSave()
{
    EditorInstallation inst;
    const QString file = inst.path("RUN.BAT");
    QPointer<formEditor> e = inst.edit("RUN.BAT", loaded);
    QVERIFY(e);
    QTest::keyClick(e->txtEdit, Qt::Key_End, Qt::ControlModifier);
    QTest::keyClicks(e->txtEdit, "echo typed");
    anotherProgramWrites(file, "echo other\r\n", "rename");
    comeBack(inst, e);
    QCOMPARE(texts(inst.fake), QStringList());
    QCOMPARE(e->txtEdit->text(), QStringLiteral("REM first\r\necho old\r\necho typed"));

    QTest::keyClick(e, Qt::Key_S, Qt::ControlModifier);
    QCOMPARE(texts(inst.fake), QStringList{changedQuestion(file, "Save your text over it?")});
    QCOMPARE(readFile(file), QByteArray("echo other\r\n")); // No, the default
    QVERIFY(e->hasUnsavedChanges());
    // The question taken for told: coming back after it asks nothing more.
    comeBack(inst, e);
    QCOMPARE(inst.fake.msgBoxes.size(), 1);
}

void TestOtherWriters::unchangedBytesAskNothing_data()
{
    // What happens to the file between the load (or the editor's own Save) and the next Save.
    QTest::addColumn<QString>("what");
    QTest::addColumn<bool>("asks");
    QTest::newRow("nothing") << "nothing" << false;
    QTest::newRow("touched") << "touch" << false;
    QTest::newRow("its mode changed") << "chmod" << false;
    QTest::newRow("the same bytes put back by rename") << "same" << false;
    QTest::newRow("the editor's own Save, then nothing") << "own save" << false;
    QTest::newRow("the editor's own Save, then another write") << "own save, then a write" << true;
}

void TestOtherWriters::unchangedBytesAskNothing()
{
    QFETCH(QString, what);
    QFETCH(bool, asks);
    EditorInstallation inst;
    const QString file = inst.path("RUN.BAT");
    QPointer<formEditor> e = inst.edit("RUN.BAT", loaded);
    QVERIFY(e);
    QTest::keyClick(e->txtEdit, Qt::Key_End, Qt::ControlModifier);
    QTest::keyClicks(e->txtEdit, "echo typed");
    if (what.startsWith("own save")) {
        QTest::mouseClick(e->cmdSave, Qt::LeftButton);
        QCOMPARE(texts(inst.fake), QStringList());
        QTest::keyClicks(e->txtEdit, " again");
    }
    const QByteArray before = readFile(file);
    const QByteArray native = QFile::encodeName(file);
    if (what == "touch")
        QCOMPARE(::utimensat(AT_FDCWD, native.constData(), nullptr, 0), 0);
    else if (what == "chmod")
        QCOMPARE(::chmod(native.constData(), 0600), 0);
    else if (what == "same")
        anotherProgramWrites(file, before, "rename");
    else if (what == "own save, then a write")
        anotherProgramWrites(file, "echo other\r\n", "in place");
    comeBack(inst, e);
    QCOMPARE(texts(inst.fake), QStringList()); // unsaved text: nothing said on coming back

    QTest::mouseClick(e->cmdSave, Qt::LeftButton);
    if (asks) {
        QCOMPARE(texts(inst.fake), QStringList{changedQuestion(file, "Save your text over it?")});
        QCOMPARE(readFile(file), QByteArray("echo other\r\n"));
    } else {
        QCOMPARE(texts(inst.fake), QStringList());
        QVERIFY(readFile(file).contains("echo typed"));
        QVERIFY(!e->hasUnsavedChanges());
    }
}

QTEST_MAIN(TestOtherWriters)
#include "test_other_writers.moc"
