#include "file_list_box.h"

#include "platform/files/current_directory.h"
#include "platform/files/path_codec.h"

#include <QMouseEvent>
#include <QStyledItemDelegate>

namespace platform {

namespace {

// Names keep bytes that are not UTF-8 as lone surrogates; an entry shows each as U+FFFD.
class FileNameDelegate : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;
    QString displayText(const QVariant &value, const QLocale &) const override
    {
        return displayPath(value.toString());
    }
};

} // namespace

FileListBox::FileListBox(QWidget *parent) : QListView(parent), pattern_(QStringLiteral("*.*"))
{
    setModel(&model_);
    setItemDelegate(new FileNameDelegate(this));
    setUniformItemSizes(true);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // A newly selected entry is a highlight; keyboard focus alone moves the current index without one.
    connect(selectionModel(), &QItemSelectionModel::selectionChanged, this,
            [this](const QItemSelection &selected) {
                if (!selected.isEmpty())
                    emit click();
            });
}

void FileListBox::setPath(const QString &directory)
{
    const QString absolute = absolutePath(directory);
    display(absolute, scanFiles(absolute, pattern_), QString());
}

void FileListBox::setPattern(const QString &pattern)
{
    pattern_ = FilePattern(pattern);
    if (!path_.isEmpty())
        display(path_, scanFiles(path_, pattern_), QString());
}

void FileListBox::refresh()
{
    const QString directory = path_.isEmpty() ? currentDirectory() : path_;
    display(directory, scanFiles(directory, pattern_), fileName());
}

void FileListBox::display(const QString &directory, QStringList names, const QString &keep)
{
    path_ = directory;
    const int kept = keep.isEmpty() ? -1 : int(names.indexOf(keep));
    const QSignalBlocker quiet(selectionModel());
    model_.setStringList(std::move(names));
    if (kept >= 0) {
        const QModelIndex index = model_.index(kept);
        selectionModel()->setCurrentIndex(index, QItemSelectionModel::ClearAndSelect);
    } else {
        selectionModel()->clear();
    }
}

int FileListBox::listIndex() const
{
    const QModelIndex current = selectionModel()->currentIndex();
    return current.isValid() && selectionModel()->isSelected(current) ? current.row() : -1;
}

void FileListBox::setListIndex(int index)
{
    if (index < 0 || index >= listCount()) {
        selectionModel()->clear();
        return;
    }
    const QModelIndex target = model_.index(index);
    if (selectionModel()->isSelected(target)) {
        emit click();
        return;
    }
    selectionModel()->setCurrentIndex(target, QItemSelectionModel::ClearAndSelect);
    scrollTo(target);
}

QString FileListBox::list(int index) const
{
    if (index < 0 || index >= listCount())
        return QString();
    return model_.index(index).data().toString();
}

void FileListBox::mousePressEvent(QMouseEvent *event)
{
    emit mouseDown(event->button(), event->position().toPoint());
    if (event->button() == Qt::RightButton) {
        event->accept();
        return;
    }
    QListView::mousePressEvent(event);
}

} // namespace platform
