// SPDX-License-Identifier: GPL-3.0-or-later
#include "file_name_model.h"

namespace platform {

void FileNameModel::setNames(ScannedNames names)
{
    beginResetModel();
    names_ = std::move(names);
    endResetModel();
}

int FileNameModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(names_.size());
}

QVariant FileNameModel::data(const QModelIndex &index, int role) const
{
    if (index.row() < 0 || index.row() >= rowCount()
        || (role != Qt::DisplayRole && role != Qt::EditRole))
        return QVariant();
    return names_.name(index.row());
}

// The flags the list's entries have always had, those of a string list model: selectable, and
// marked editable and draggable, though the view lets no one edit or drag them.
Qt::ItemFlags FileNameModel::flags(const QModelIndex &index) const
{
    if (!index.isValid())
        return QAbstractListModel::flags(index) | Qt::ItemIsDropEnabled;
    return QAbstractListModel::flags(index) | Qt::ItemIsEditable | Qt::ItemIsDragEnabled;
}

} // namespace platform
