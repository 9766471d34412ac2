// SPDX-License-Identifier: GPL-3.0-or-later
#include "dir_list_box.h"

#include "platform/errors.h"
#include "platform/files/current_directory.h"
#include "platform/files/directories.h"

#include <QAbstractListModel>
#include <QDir>
#include <QKeyEvent>
#include <QStyledItemDelegate>

#include <algorithm>

namespace platform {

namespace {

// Roles from UserRole up are left to applications, so these cannot collide with Qt's own.
constexpr int LevelRole = Qt::UserRole;
constexpr int PathRole = Qt::UserRole + 1;
constexpr int indentPerLevel = 8;

struct Entry {
    QString name;
    QString path;
    int level;
    bool open; // the path and the directories above it show an open folder
};

// The names from the root down to directory, each with its full path.
QList<Entry> chainTo(const QString &directory)
{
    // For "/usr/lib" the chain is "/" at level 0, "usr" with path "/usr" at level 1 and "lib" with
    // path "/usr/lib" at level 2. The root alone gives one entry.
    QList<Entry> chain{{QStringLiteral("/"), QStringLiteral("/"), 0, true}};
    QString path;
    const QStringList names = directory.split(QLatin1Char('/'), Qt::SkipEmptyParts);
    for (const QString &name : names) {
        path += QLatin1Char('/') + name;
        // The size is read before the entry goes in, so a chain entry's level equals its row.
        chain.append({name, path, int(chain.size()), true});
    }
    return chain;
}

class IndentingDelegate : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;

    void paint(QPainter *painter, const QStyleOptionViewItem &option,
               const QModelIndex &index) const override
    {
        QStyleOptionViewItem indented = option;
        // Only the left edge moves: an entry at level 3 starts 24 pixels further right and still
        // ends where it did.
        indented.rect.adjust(index.data(LevelRole).toInt() * indentPerLevel, 0, 0, 0);
        QStyledItemDelegate::paint(painter, indented, index);
    }
};

} // namespace

class DirectoryModel : public QAbstractListModel {
public:
    using QAbstractListModel::QAbstractListModel;

    int rowCount(const QModelIndex &parent = QModelIndex()) const override
    {
        return parent.isValid() ? 0 : int(entries_.size());
    }

    QVariant data(const QModelIndex &index, int role) const override
    {
        if (!index.isValid() || index.row() >= entries_.size())
            return QVariant();
        const Entry &e = entries_[index.row()];
        switch (role) {
        case Qt::DisplayRole:
            return e.name;
        case Qt::DecorationRole:
            return e.open ? openIcon : closedIcon;
        case LevelRole:
            return e.level;
        case PathRole:
            return e.path;
        default:
            return QVariant();
        }
    }

    void show(const QString &directory, const QStringList &subdirectories)
    {
        // The reset makes the view drop its selection and current index, so setPath() has to
        // highlight an entry again afterwards.
        beginResetModel();
        entries_ = chainTo(directory);
        // One deeper than the path: "/usr/lib" fills rows 0 to 2, so its subdirectories get level
        // 3 and depth_ becomes 2.
        const int level = int(entries_.size());
        // At the root the prefix is empty, so that "etc" becomes "/etc" and not "//etc".
        const QString prefix = directory == QLatin1String("/") ? QString() : directory;
        entries_.reserve(entries_.size() + subdirectories.size());
        for (const QString &name : subdirectories)
            entries_.append({name, prefix + QLatin1Char('/') + name, level, false});
        depth_ = level - 1;
        path_ = directory;
        endResetModel();
    }

    QString path() const { return path_; }

    // Row of an entry by the classic numbering, -1 when there is none.
    int rowOf(int index) const
    {
        const int row = depth_ + 1 + index;
        return path_.isEmpty() || row < 0 || row >= entries_.size() ? -1 : row;
    }
    int indexOf(int row) const { return row - depth_ - 1; }
    QString pathAt(int row) const { return entries_[row].path; }
    int subdirectoryCount() const
    {
        return path_.isEmpty() ? 0 : int(entries_.size()) - depth_ - 1;
    }

    QIcon openIcon, closedIcon;

private:
    QString path_;
    QList<Entry> entries_;
    int depth_ = -1;
};

DirListBox::DirListBox(QWidget *parent) : QListView(parent), model_(new DirectoryModel(this))
{
    model_->openIcon = style()->standardIcon(QStyle::SP_DirOpenIcon);
    model_->closedIcon = style()->standardIcon(QStyle::SP_DirClosedIcon);
    setModel(model_);
    setItemDelegate(new IndentingDelegate(this));
    setUniformItemSizes(true);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // A long name is cut at the list's edge, as it always was, not shortened with an ellipsis.
    setTextElideMode(Qt::ElideNone);
    connect(this, &QAbstractItemView::doubleClicked, this, &DirListBox::open);
    // A screen reader selects an entry without moving the caret; Enter opens what is highlighted.
    connect(selectionModel(), &QItemSelectionModel::selectionChanged, this,
            [this](const QItemSelection &selected) {
                if (!selected.isEmpty()
                    && selectionModel()->currentIndex() != selected.indexes().constFirst())
                    selectionModel()->setCurrentIndex(selected.indexes().constFirst(),
                                                      QItemSelectionModel::NoUpdate);
            });
}

// An entry is as wide as its name, and the list does not scroll sideways: a long name's place is
// cut at the list's visible width, so that whatever asks where an entry is (a screen reader, a
// pointer aimed at its centre) is told where it can be seen.
QRect DirListBox::visualRect(const QModelIndex &index) const
{
    QRect r = QListView::visualRect(index);
    // An invalid rectangle, from an index with no place in the view, is passed on as it is.
    if (r.isValid()) {
        const QRect shown = viewport()->rect();
        r.setLeft(std::max(r.left(), shown.left()));
        r.setRight(std::min(r.right(), shown.right()));
    }
    return r;
}

DirListBox::~DirListBox() = default;

QString DirListBox::path() const
{
    return model_->path();
}

void DirListBox::setPath(const QString &directory)
{
    const QString absolute = absolutePath(directory);
    // The scan comes before any change to the model, so that when it throws, the old path, entries
    // and highlight all remain.
    const QStringList subdirectories = scanDirectories(absolute);
    // Compared now, because show() overwrites the model's path.
    const bool changed = absolute != model_->path();
    model_->show(absolute, subdirectories);
    // Highlights the path itself, and does so before change() goes out, so that a listener finds
    // the list complete.
    setListIndex(-1);
    if (changed)
        emit change();
}

void DirListBox::refresh()
{
    // Going through setPath() also moves the highlight back to the path itself. Until a path is
    // set, nothing is read.
    if (!model_->path().isEmpty())
        setPath(model_->path());
}

int DirListBox::listCount() const
{
    return model_->subdirectoryCount();
}

QString DirListBox::list(int index) const
{
    const int row = model_->rowOf(index);
    return row < 0 ? QString() : model_->pathAt(row);
}

int DirListBox::listIndex() const
{
    const QModelIndex current = selectionModel()->currentIndex();
    // The current index can be on an entry that is not selected, so both are checked. The -1
    // returned here is also the path's own number, so callers cannot tell the two cases apart.
    if (!current.isValid() || !selectionModel()->isSelected(current))
        return -1;
    return model_->indexOf(current.row());
}

void DirListBox::setListIndex(int index)
{
    const int row = model_->rowOf(index);
    // A number without an entry leaves the highlight where it was.
    if (row < 0)
        return;
    const QModelIndex target = model_->index(row);
    selectionModel()->setCurrentIndex(target, QItemSelectionModel::ClearAndSelect);
    scrollTo(target);
}

// Both a double click and Enter end here; Enter may bring an invalid index when no entry is
// current.
void DirListBox::open(const QModelIndex &index)
{
    if (!index.isValid())
        return;
    try {
        // pathAt() returns the path by value, so it outlives the entries that show() replaces. The
        // index is stale once setPath() returns.
        setPath(model_->pathAt(index.row()));
    } catch (const PlatformError &e) {
        // Callers are signal and key handlers, and Qt does not support exceptions leaving those,
        // so the failure goes out as a signal.
        emit openFailed(e.number());
    }
}

void DirListBox::keyPressEvent(QKeyEvent *event)
{
    // Enter on the numeric keypad carries KeypadModifier, which is masked out; with Ctrl, Shift or
    // Alt held, the key goes to QListView instead.
    if ((event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter)
        && (event->modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier) {
        open(currentIndex());
        // An accepted event stops here and does not go on to the parent widget.
        event->accept();
        return;
    }
    QListView::keyPressEvent(event);
}

} // namespace platform
