// SPDX-License-Identifier: GPL-3.0-or-later
#include "save_dialog.h"

#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QLineEdit>
#include <QMessageBox>

namespace platform {

namespace {

// The file of folder whose name is name in another letter case, or an empty text.
QString sameNameInAnyCase(const QString &folder, const QString &name)
{
    const QStringList names = QDir(folder).entryList(QDir::Files | QDir::Hidden | QDir::System);
    for (const QString &n : names) {
        if (n.compare(name, Qt::CaseInsensitive) == 0)
            return n;
    }
    return QString();
}

class SaveAsDialog : public QFileDialog {
public:
    SaveAsDialog(QWidget *owner, bool pathMustExist, bool askBeforeReplacing)
        : QFileDialog(owner), pathMustExist_(pathMustExist), askBeforeReplacing_(askBeforeReplacing)
    { }

    // The file chosen: the one of another letter case that a typed name meant, or Qt's own choice.
    QString chosen() const { return meant_.isEmpty() ? selectedFiles().value(0) : meant_; }

    void accept() override
    {
        meant_.clear();
        // A DOS name has no trailing blank: "OLD " typed means OLD, and takes the default extension
        // as OLD would. Blanks alone name nothing.
        if (auto *name = findChild<QLineEdit *>(QStringLiteral("fileNameEdit"))) {
            const QString text = name->text();
            qsizetype end = text.size();
            while (end > 0 && text[end - 1].isSpace())
                --end;
            if (end == 0 && !text.isEmpty())
                return;
            if (end < text.size())
                name->setText(text.left(end));
        }
        const QString typed = selectedFiles().value(0);
        if (typed.isEmpty())
            return QFileDialog::accept();
        const QFileInfo info(typed);
        const QString folder = info.absolutePath();
        // Qt's dialog takes a name in a folder that does not exist; here it says so and stays open.
        if (pathMustExist_ && !QFileInfo(folder).isDir()) {
            QMessageBox::warning(
                this, windowTitle(),
                QStringLiteral("%1\nThis folder does not exist.\nCheck the path and try again.")
                    .arg(folder));
            return;
        }
        // DOS tells names apart in no letter case: "OLD" typed beside OLD.BAT means that file, and
        // replacing it is asked as for any file that exists, not made a second one beside it. Qt's
        // own accept would take the name as typed (the name box keeps what the user typed while it
        // has the focus), so the file meant is accepted here.
        const QString existing =
            info.exists() ? QString() : sameNameInAnyCase(folder, info.fileName());
        if (existing.isEmpty())
            return QFileDialog::accept();
        if (askBeforeReplacing_
            && QMessageBox::warning(
                   this, windowTitle(),
                   QStringLiteral("%1 already exists.\nDo you want to replace it?").arg(existing),
                   QMessageBox::Yes | QMessageBox::No, QMessageBox::No)
                   != QMessageBox::Yes)
            return;
        meant_ = QDir(folder).filePath(existing);
        QDialog::accept();
    }

private:
    bool pathMustExist_;
    bool askBeforeReplacing_;
    QString meant_;
};

} // namespace

QStringList qtNameFilters(const QString &filter)
{
    QStringList result;
    const QStringList parts = filter.split(QLatin1Char('|'));
    for (qsizetype i = 0; i + 1 < parts.size(); i += 2) {
        const QString description = parts[i].trimmed();
        const QString patterns =
            parts[i + 1].split(QLatin1Char(';'), Qt::SkipEmptyParts).join(QLatin1Char(' '));
        const QString shown = QLatin1Char('(') + patterns + QLatin1Char(')');
        result << (description.endsWith(shown) ? description
                                               : description + QLatin1Char(' ') + shown);
    }
    return result;
}

void runSaveDialog(CommonDialog &dialog, QWidget *owner)
{
    SaveAsDialog box(owner, dialog.flags & OFN_PATHMUSTEXIST, dialog.flags & OFN_OVERWRITEPROMPT);
    box.setOption(QFileDialog::DontUseNativeDialog);
    box.setWindowTitle(dialog.title);
    box.setAcceptMode(QFileDialog::AcceptSave);
    box.setFileMode(QFileDialog::AnyFile);
    box.setOption(QFileDialog::DontConfirmOverwrite, !(dialog.flags & OFN_OVERWRITEPROMPT));
    const QString suffix = dialog.defaultExt.startsWith(QLatin1Char('.')) ? dialog.defaultExt.mid(1)
                                                                          : dialog.defaultExt;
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
    dialog.fileName = box.chosen();
    const bool sameExtension =
        QFileInfo(dialog.fileName).suffix().compare(suffix, Qt::CaseInsensitive) == 0;
    dialog.flags = sameExtension ? dialog.flags & ~OFN_EXTENSIONDIFFERENT
                                 : dialog.flags | OFN_EXTENSIONDIFFERENT;
}

} // namespace platform
