// SPDX-License-Identifier: GPL-3.0-or-later
// The main window's help line: pointer moves delivered through the window, as the windowing system
// delivers them, to whichever control lies under the pointer; and its texts as the controls'
// accessible descriptions.

#include "fake_platform.h"
#include "main_window/kestrova.h"
#include "reset_globals.h"
#include "installation.h"

#include <QtTest>
#include <QAccessible>
#include <QScrollBar>

namespace {

struct MainWindow : BasicInstallation<> {
    std::unique_ptr<formBatch> form;

    MainWindow()
    {
        form = std::make_unique<formBatch>();
        form->Timer1->stop();
        form->show();
        QVERIFY(QTest::qWaitForWindowExposed(form.get()));
    }

    QString help() const { return form->lblHelp->caption(); }

    // Moves the pointer to pos of control, by way of the window, so the control found there gets it.
    void moveTo(const QString &control, QPoint pos = {})
    {
        auto *w = form->findChild<QWidget *>(control);
        QVERIFY2(w, qPrintable(control));
        moveTo(w, pos.isNull() ? w->rect().center() : pos);
    }
    void moveTo(QWidget *w, QPoint pos)
    {
        QTest::mouseMove(form->windowHandle(), w->mapTo(form.get(), pos));
        QCoreApplication::processEvents();
    }
};

const QString runText = QStringLiteral("Run the highlighted batch file.");

} // namespace

class TestContextHelp : public QObject {
    Q_OBJECT

private slots:
    void blankUntilFirstMove();
    void everyControlShowsItsText_data();
    void everyControlShowsItsText();
    void placesWithoutTextKeepTheLast_data();
    void placesWithoutTextKeepTheLast();
    void listScrollBarIsPartOfTheList();
};

void TestContextHelp::blankUntilFirstMove()
{
    MainWindow w;
    w.moveTo(w.form->centralWidget(), {2, 2});
    QCOMPARE(w.help(), QStringLiteral(" "));
}

void TestContextHelp::everyControlShowsItsText_data()
{
    QTest::addColumn<QString>("control");
    QTest::addColumn<QString>("text");
    const struct {
        const char *control, *text;
    } table[] = {
        {"lblResource", "Available Resources"},
        {"cmdReboot", "Reboot PC"},
        {"cmdRestart", "Restart Windows"},
        {"cmdPIF", "Call the PIF editor.  The batch file's path will be copied to the clipboard.  "
                   "<Ctrl-V> will paste the path in the PIF editor's Program Filename box."},
        {"lblDescription", "Description of selected batch file. The description is taken from the "
                           "first REM statement in the file."},
        {"lblHelp", "Move the mouse over any area for context-sensitive help."},
        {"fileBatch", "Batch files in selected directory.  Note: The file must have the *.bat "
                      "extension.  Right-click mouse for popup menu."},
        {"cmdUpdate", "Press the button to create or update the path to your batch files."},
        {"cmdEdit", "Edit the highlighted batch file."},
        {"cmdDelete", "Delete the batch file."},
        {"cmdView", "View the contents of the highlighted batch file."},
        {"cmdExit", "Exit the program."},
        {"cmdMakeBatch", "Create a new batch file."},
        {"cmdRunBatch", "Run the highlighted batch file."},
        {"lblPath", "This is the path to your batch files."},
    };
    for (const auto &row : table)
        QTest::newRow(row.control) << row.control << row.text;
}

void TestContextHelp::everyControlShowsItsText()
{
    QFETCH(QString, control);
    QFETCH(QString, text);
    MainWindow w;
    // Start from another text, so that each row proves its own control sets the line.
    w.moveTo(control == QLatin1String("cmdExit") ? "cmdRunBatch" : "cmdExit");
    w.moveTo(control);
    QCOMPARE(w.help(), text);
    // Leaving the control does not clear it; a second move sets it again.
    w.moveTo(w.form->centralWidget(), {w.form->centralWidget()->width() - 2, 2});
    QCOMPARE(w.help(), text);
    w.form->lblHelp->setCaption(QStringLiteral("x"));
    w.moveTo(control, {1, 1});
    QCOMPARE(w.help(), text);
    // A screen reader gets the same text as what the control is for.
    QAccessibleInterface *a =
        QAccessible::queryAccessibleInterface(w.form->findChild<QWidget *>(control));
    QVERIFY(a);
    QCOMPARE(a->text(QAccessible::Description), text);
}

void TestContextHelp::placesWithoutTextKeepTheLast_data()
{
    QTest::addColumn<QString>("place");
    QTest::addColumn<QPoint>("pos"); // within it; null for its centre
    QTest::newRow("window background") << "client" << QPoint(2345 / 15, 1000 / 15);
    QTest::newRow("pnlFiles around the list") << "pnlFiles" << QPoint(3, 200);
    QTest::newRow("lblCountFiles") << "lblCountFiles" << QPoint();
    QTest::newRow("lblBatchDir") << "lblBatchDir" << QPoint();
    QTest::newRow("lblDescribe") << "lblDescribe" << QPoint();
}

void TestContextHelp::placesWithoutTextKeepTheLast()
{
    QFETCH(QString, place);
    QFETCH(QPoint, pos);
    MainWindow w;
    w.moveTo("cmdRunBatch");
    QCOMPARE(w.help(), runText);
    w.moveTo(place, pos);
    QCOMPARE(w.help(), runText);
    // The point really lies on that place, not on a control with a text.
    auto *target = w.form->findChild<QWidget *>(place);
    const QPoint inForm = target->mapTo(w.form.get(), pos.isNull() ? target->rect().center() : pos);
    QCOMPARE(w.form->childAt(inForm), target);
}

void TestContextHelp::listScrollBarIsPartOfTheList()
{
    QTemporaryDir batch;
    for (int i = 0; i < 60; ++i) {
        QFile f(batch.filePath(QStringLiteral("F%1.BAT").arg(i, 2, 10, QLatin1Char('0'))));
        QVERIFY(f.open(QIODevice::WriteOnly));
    }
    MainWindow w;
    w.form->fileBatch->setPath(batch.path());
    QScrollBar *bar = w.form->fileBatch->verticalScrollBar();
    QTRY_VERIFY(bar->isVisible());
    w.moveTo("cmdRunBatch");
    w.moveTo(bar, bar->rect().center());
    QCOMPARE(w.help().left(33), QStringLiteral("Batch files in selected directory"));
}

QTEST_MAIN(TestContextHelp)
#include "test_context_help.moc"
