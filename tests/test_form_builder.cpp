// SPDX-License-Identifier: GPL-3.0-or-later
// The form builder on a small form of its own: one row a control, of every kind the house has and
// one it has never heard of, and a menu that opens with a separator.

#include "platform/controls/file_list_box.h"
#include "platform/controls/form_builder.h"
#include "platform/look/look.h"

#include <QApplication>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QTest>

#include <memory>

using namespace platform;

namespace {

// A kind of control that control_kinds.h knows nothing of, taking the focus like a real one.
class Gauge : public QWidget {
public:
    // StrongFocus includes Qt::TabFocus, the bit tabOrderByIndex looks for. A plain QWidget starts
    // with NoFocus, and the gauge would then be missing from the expected Tab order.
    explicit Gauge(QWidget *parent = nullptr) : QWidget(parent) { setFocusPolicy(Qt::StrongFocus); }
};

// The rows below name these members by pointer-to-member, and buildControls and buildMenu fill
// them. The null defaults let init clear the form with a plain "form = {}".
struct TinyForm {
    Panel3D *pnlFrame = nullptr;
    Button3D *cmdGo = nullptr;
    QLabel *lblNote = nullptr;
    QPushButton *cmdPlain = nullptr;
    FileListBox *fileNames = nullptr;
    Gauge *gauge = nullptr;
    QAction *mnuOpen = nullptr;
    QAction *mnuQuit = nullptr;
};

using Row = ControlRow<TinyForm>;

// In creation order; the tab indexes put the focusable ones in another.
// clang-format off
const Row controls[] = {
    {&TinyForm::pnlFrame, "pnlFrame", {0, 0, 3000, 1500}, "Frame", 5,
     {.outer = Panel3D::Bevel::Inset, .bevelWidth = 2, .align = Qt::AlignLeft | Qt::AlignTop}},
    {&TinyForm::cmdGo, "cmdGo", {150, 300, 1000, 375}, "&Go", 3, {.bevelWidth = 3}, &TinyForm::pnlFrame},
    {&TinyForm::lblNote, "lblNote", {1200, 300, 1500, 255}, "A note", 0,
     {.text = colour::red, .align = Qt::AlignRight, .wrap = false}},
    {&TinyForm::cmdPlain, "cmdPlain", {150, 1650, 975, 375}, "Plain", 1},
    {&TinyForm::fileNames, "fileNames", {3150, 0, 1500, 1500}, "ignored", 4},
    {&TinyForm::gauge, "gauge", {3150, 1650, 1500, 100}, "ignored too", 2,
     {.font = FontSpec{12, false}, .accessibleName = "Level"}},
};
// clang-format on

// clang-format off
const MenuRow<TinyForm> menu[] = {
    {nullptr, "sepFirst"},
    {&TinyForm::mnuOpen, "mnuOpen", "Open"},
    {nullptr, "sepOne"},
    {nullptr, "sepTwo"},
    {&TinyForm::mnuQuit, "mnuQuit", "Quit"},
};
// clang-format on

} // namespace

class TestFormBuilder : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void membersAndNames();
    void geometryInTwips();
    void captionsAndLooks();
    void containers();
    void tabOrderByIndex();
    void menuKeepsSeparators();

private:
    // Owns the controls through Qt's parent-child tree. The pointers in form own nothing, and they
    // dangle from cleanup until the next init resets them.
    std::unique_ptr<QWidget> client;
    TinyForm form;
};

void TestFormBuilder::initTestCase()
{
    applyClassicLook(*qApp);
    // The pixel figures in geometryInTwips hold at 96 dpi. A failure here makes Qt Test skip the
    // test functions instead of reporting wrong sizes.
    QCOMPARE(logicalDpi(), 96);
}

void TestFormBuilder::init()
{
    client = std::make_unique<QWidget>();
    client->resize(400, 200);
    // Drops the pointers of the previous test, so a row that buildControls leaves unfilled shows
    // up as null and not as a dangling address.
    form = {};
    buildControls<TinyForm>(form, client.get(), controls);
}

void TestFormBuilder::cleanup()
{
    client.reset();
}

void TestFormBuilder::membersAndNames()
{
    // Must stay in the order of the controls table, as the loop pairs made[i] with controls[i].
    const QList<QWidget *> made = {form.pnlFrame, form.cmdGo,     form.lblNote,
                                   form.cmdPlain, form.fileNames, form.gauge};
    QCOMPARE(made.size(), qsizetype(std::size(controls)));
    for (size_t i = 0; i < std::size(controls); ++i) {
        QWidget *w = made[qsizetype(i)];
        // Comes first because the following lines dereference w; the row's name is printed on
        // failure.
        QVERIFY2(w, controls[i].name);
        QCOMPARE(w->objectName(), QLatin1String(controls[i].name));
        // toInt gives 0 for a property that does not exist, so the rows numbered 1 to 5 are the
        // ones that show it was set.
        QCOMPARE(w->property("tabIndex").toInt(), controls[i].tab);
        QCOMPARE(client->findChild<QWidget *>(w->objectName()), w);
    }
}

void TestFormBuilder::geometryInTwips()
{
    // 15 twips a pixel at 96 dpi, each figure rounded on its own.
    QCOMPARE(form.pnlFrame->geometry(), QRect(0, 0, 200, 100));
    // 1000 / 15 = 66.67 becomes 67. The position is relative to the panel, which sits at 0,0.
    QCOMPARE(form.cmdGo->geometry(), QRect(10, 20, 67, 25)); // in the panel
    QCOMPARE(form.lblNote->geometry(), QRect(80, 20, 100, 17));
    QCOMPARE(form.cmdPlain->geometry(), QRect(10, 110, 65, 25));
    QCOMPARE(form.fileNames->geometry(), QRect(210, 0, 100, 100));
    // 100 / 15 = 6.67 rounds up to a height of 7.
    QCOMPARE(form.gauge->geometry(), QRect(210, 110, 100, 7));
}

void TestFormBuilder::captionsAndLooks()
{
    QCOMPARE(form.pnlFrame->caption(), QStringLiteral("Frame"));
    QCOMPARE(form.pnlFrame->bevelOuter(), Panel3D::Bevel::Inset);
    QCOMPARE(form.pnlFrame->bevelWidth(), 2);
    QCOMPARE(form.pnlFrame->alignment(), Qt::AlignLeft | Qt::AlignTop);

    QCOMPARE(form.cmdGo->text(), QStringLiteral("&Go"));
    QCOMPARE(form.cmdGo->bevelWidth(), 3);

    QCOMPARE(form.lblNote->text(), QStringLiteral("A note"));
    QCOMPARE(form.lblNote->alignment(), Qt::AlignRight);
    QVERIFY(!form.lblNote->wordWrap());
    // The row's .text colour ends up as the label's WindowText role.
    QCOMPARE(form.lblNote->palette().color(QPalette::Active, QPalette::WindowText), colour::red);

    QCOMPARE(form.cmdPlain->text(), QStringLiteral("Plain"));
    // This row gives no font, so the default of controlFont() is expected.
    QCOMPARE(form.cmdPlain->font(), controlFont());

    // Kinds without a text of their own take the font and the accessible name all the same.
    QCOMPARE(form.fileNames->font(), controlFont());
    QCOMPARE(form.gauge->font(), controlFont(12, false));
    QCOMPARE(form.gauge->accessibleName(), QStringLiteral("Level"));
}

void TestFormBuilder::containers()
{
    QCOMPARE(form.cmdGo->parentWidget(), form.pnlFrame);
    for (QWidget *w : {static_cast<QWidget *>(form.pnlFrame), static_cast<QWidget *>(form.lblNote),
                       static_cast<QWidget *>(form.cmdPlain),
                       static_cast<QWidget *>(form.fileNames), static_cast<QWidget *>(form.gauge)})
        QCOMPARE(w->parentWidget(), client.get());
    QCOMPARE(form.cmdGo->mapTo(client.get(), QPoint(0, 0)), QPoint(10, 20));
}

void TestFormBuilder::tabOrderByIndex()
{
    const QList<QWidget *> members = {form.pnlFrame, form.cmdGo,     form.lblNote,
                                      form.cmdPlain, form.fileNames, form.gauge};
    // The members Tab visits, in the focus chain's order from the first.
    QList<QWidget *> visited;
    // The focus chain is a ring that also runs through widgets the form does not list, so the loop
    // filters by members and stops on returning to its start.
    QWidget *w = form.cmdPlain;
    do {
        if (members.contains(w) && (w->focusPolicy() & Qt::TabFocus) && !visited.contains(w))
            visited << w;
        w = w->nextInFocusChain();
    } while (w != form.cmdPlain);
    // Tab indexes 1, 2, 3 and 4. The panel (5) and the label (0) have an index too but are not
    // expected, as the filter keeps just widgets that accept Tab focus.
    const QList<QWidget *> expected = {form.cmdPlain, form.gauge, form.cmdGo, form.fileNames};
    QCOMPARE(visited, expected);

    // And so does the Tab key.
    client->show();
    // Key focus needs an active window; without the wait, setFocus might not yet show in hasFocus.
    QVERIFY(QTest::qWaitForWindowActive(client.get()));
    form.cmdPlain->setFocus();
    QTRY_VERIFY(form.cmdPlain->hasFocus());
    // Starts at the second entry, since cmdPlain already has the focus; each Tab must move it one
    // entry on.
    for (QWidget *next : expected.mid(1)) {
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        QTRY_COMPARE(QApplication::focusWidget(), next);
    }
}

void TestFormBuilder::menuKeepsSeparators()
{
    QMenu options;
    buildMenu<TinyForm>(form, &options, menu);
    const QList<QAction *> actions = options.actions();
    QCOMPARE(actions.size(), qsizetype(std::size(menu)));
    for (size_t i = 0; i < std::size(menu); ++i) {
        QAction *a = actions[qsizetype(i)];
        QCOMPARE(a->objectName(), QLatin1String(menu[i].name));
        QCOMPARE(a->isSeparator(), menu[i].slot == nullptr);
        // A separator has no member or text to compare, so its geometry is checked instead:
        // actionGeometry is empty for an action the menu does not show.
        if (menu[i].slot) {
            QCOMPARE(form.*menu[i].slot, a);
            QCOMPARE(a->text(), QLatin1String(menu[i].caption));
        } else {
            // Shown, even first in the menu or right after another.
            QVERIFY2(!options.actionGeometry(a).isEmpty(), menu[i].name);
        }
    }
}

QTEST_MAIN(TestFormBuilder)
#include "test_form_builder.moc"
