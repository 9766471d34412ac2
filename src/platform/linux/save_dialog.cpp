#include "save_dialog.h"

#include <QFileDialog>
#include <QFileInfo>
#include <QMessageBox>

namespace platform {

namespace {

// Qt's dialog accepts a name in a folder that does not exist; with OFN_PATHMUSTEXIST it says so and
// stays open instead.
class SaveAsDialog : public QFileDialog {
public:
    SaveAsDialog(QWidget *owner, bool pathMustExist) : QFileDialog(owner), pathMustExist_(pathMustExist) {}

    void accept() override
    {
        const QString chosen = selectedFiles().value(0);
        if (pathMustExist_ && !chosen.isEmpty()) {
            const QString folder = QFileInfo(chosen).absolutePath();
            if (!QFileInfo(folder).isDir()) {
                QMessageBox::warning(this, windowTitle(),
                                     QStringLiteral("%1\nThis folder does not exist.\nCheck the path and try again.")
                                         .arg(folder));
                return;
            }
        }
        QFileDialog::accept();
    }

private:
    bool pathMustExist_;
};

} // namespace

QStringList qtNameFilters(const QString &filter)
{
    QStringList result;
    const QStringList parts = filter.split(QLatin1Char('|'));
    for (qsizetype i = 0; i + 1 < parts.size(); i += 2) {
        const QString description = parts[i].trimmed();
        const QString patterns = parts[i + 1].split(QLatin1Char(';'), Qt::SkipEmptyParts).join(QLatin1Char(' '));
        const QString shown = QLatin1Char('(') + patterns + QLatin1Char(')');
        result << (description.endsWith(shown) ? description : description + QLatin1Char(' ') + shown);
    }
    return result;
}

void runSaveDialog(CommonDialog &dialog, QWidget *owner)
{
    SaveAsDialog box(owner, dialog.flags & OFN_PATHMUSTEXIST);
    box.setOption(QFileDialog::DontUseNativeDialog);
    box.setWindowTitle(dialog.title);
    box.setAcceptMode(QFileDialog::AcceptSave);
    box.setFileMode(QFileDialog::AnyFile);
    box.setOption(QFileDialog::DontConfirmOverwrite, !(dialog.flags & OFN_OVERWRITEPROMPT));
    const QString suffix = dialog.defaultExt.startsWith(QLatin1Char('.')) ? dialog.defaultExt.mid(1) : dialog.defaultExt;
    box.setDefaultSuffix(suffix);
    const QStringList filters = qtNameFilters(dialog.filter);
    if (!filters.isEmpty())
        box.setNameFilters(filters);
    if (!dialog.initialDir.isEmpty())
        box.setDirectory(dialog.initialDir);
    if (!dialog.fileName.isEmpty())
        box.selectFile(dialog.fileName);

    dialog.fileName.clear();
    if (box.exec() != QDialog::Accepted)
        return;
    dialog.fileName = box.selectedFiles().value(0);
    const bool sameExtension = QFileInfo(dialog.fileName).suffix().compare(suffix, Qt::CaseInsensitive) == 0;
    dialog.flags = sameExtension ? dialog.flags & ~OFN_EXTENSIONDIFFERENT : dialog.flags | OFN_EXTENSIONDIFFERENT;
}

} // namespace platform
