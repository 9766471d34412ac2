// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The directory list: the directories above its path, the path itself and its subdirectories, one
// a line, indented by depth. Double-clicking an entry (or Enter on it) makes that entry the path.

#include <QListView>

namespace platform {

class DirectoryModel;

class DirListBox : public QListView {
    Q_OBJECT

public:
    explicit DirListBox(QWidget *parent = nullptr);
    ~DirListBox() override;

    // The directory as the list reports it: absolute, no trailing "/" except at the root; empty
    // until one is set. Setting a directory that cannot be listed throws PlatformError and leaves
    // the list as it was; setting another one emits change().
    QString path() const;
    void setPath(const QString &directory);

    // Re-reads the path's subdirectories.
    void refresh();

    // Entries numbered the classic way: 0 to listCount() - 1 are the subdirectories, -1 is the path
    // itself, -2 the directory above it, and so on up to the root. list() gives an entry's full
    // path, empty for a number without an entry.
    int listCount() const;
    QString list(int index) const;

    // The highlighted entry, by the same numbering; the path itself after every change.
    int listIndex() const;
    void setListIndex(int index);

    QRect visualRect(const QModelIndex &index) const override;

signals:
    // The path changed, by assignment or by opening an entry.
    void change();
    // An entry that was opened could not be listed; the list stays as it was.
    void openFailed(int errorNumber);

protected:
    void keyPressEvent(QKeyEvent *event) override;

private:
    void open(const QModelIndex &index);

    DirectoryModel *model_;
};

} // namespace platform
