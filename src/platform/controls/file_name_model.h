// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The file list's entries: the names of one scan, each made a string only when a row is shown or
// asked for.

#include "platform/files/directory_scan.h"

#include <QAbstractListModel>

namespace platform {

class FileNameModel : public QAbstractListModel {
    Q_OBJECT

public:
    using QAbstractListModel::QAbstractListModel;

    const ScannedNames &names() const { return names_; }
    void setNames(ScannedNames names);

    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex &index) const override;

private:
    ScannedNames names_;
};

} // namespace platform
