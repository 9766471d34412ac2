// formBatch's description line and its commands on batch files.

#include "kestrova.h"

#include "main_window/description_line.h"
#include "platform/files/remove_file.h"
#include "platform/platform.h"
#include "shared/globals.h"
#include "shared/handlers.h"

#include <QMenu>

namespace {

const QString noFileSelected = QStringLiteral("No file selected.");

// The hourglass for as long as it lives: a failure puts the pointer back before it is reported.
class WaitPointer {
public:
    WaitPointer() { platform::current().SetMousePointer(platform::POINTER_HOURGLASS); }
    ~WaitPointer() { platform::current().SetMousePointer(platform::POINTER_DEFAULT); }
    WaitPointer(const WaitPointer &) = delete;
    WaitPointer &operator=(const WaitPointer &) = delete;
};

// BatchPath and a name in it. A directory stored without its closing "/" still names the file in
// it, never a file beside it.
QString inBatchPath(const QString &name)
{
    if (BatchPath.isEmpty() || BatchPath.endsWith(QLatin1Char('/')))
        return BatchPath + name;
    return BatchPath + QLatin1Char('/') + name;
}

} // namespace

void formBatch::fileBatch_Click()
{
    SelectedFile = inBatchPath(fileBatch->fileName());
    // A file that has gone or cannot be read leaves the description as it was.
    Silently([this] {
        const auto description = description_line::ReadDescription(SelectedFile);
        lblDescription->setCaption(description.value_or(description_line::noDescription));
    });
}

void formBatch::fileBatch_MouseDown(Qt::MouseButton button, const QPoint &pos)
{
    // The list keeps its highlight: the chosen command acts on the entry highlighted before.
    if (button == Qt::RightButton)
        mnuOptions->popup(fileBatch->viewport()->mapToGlobal(pos));
}

void formBatch::cmdRunBatch_Click()
{
    const WaitPointer wait;
    // No entry highlighted gives an empty name, which fails to start and is reported.
    platform::current().StartProgram(fileBatch->fileName(), platform::WINDOW_NORMAL_FOCUS);
}

void formBatch::cmdDelete_Click()
{
    auto &system = platform::current();
    if (fileBatch->listIndex() < 0) {
        system.MsgBox(noFileSelected);
        return;
    }
    const QString caption = QStringLiteral("Delete ") + SelectedFile;
    if (system.MsgBox(caption + QLatin1Char('?'), platform::MB_YESNO, caption) != platform::IDYES)
        return;
    platform::removeFile(SelectedFile);
    fileBatch->refresh();
    lblDescription->setCaption(QString());
    RefreshBatchList();
}

void formBatch::mnuExit_Click()
{
    platform::current().EndProgram();
}
