// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The file list: the names of one directory's files that match a pattern, one highlighted at most.
// Setting the path or refreshing re-reads the directory.

#include "platform/controls/file_name_model.h"
#include "platform/files/directory_scan.h"

#include <QListView>

#include <memory>

namespace platform {

class FileListBox : public QListView {
    Q_OBJECT

public:
    explicit FileListBox(QWidget *parent = nullptr);

    // The directory as the list reports it: absolute, no trailing "/" except at the root. Setting a
    // directory that cannot be listed throws PlatformError (76) and leaves the list as it was.
    QString path() const { return path_; }
    void setPath(const QString &directory);

    QString pattern() const { return pattern_.pattern(); }
    void setPattern(const QString &pattern);

    // Re-reads the directory; the highlight stays on the same name while that file is still listed.
    void refresh();

    // Lists nothing, its directory kept: what a directory that can no longer be read holds.
    void clearEntries();

    // False while a large directory is still being read: its entries fill in meanwhile.
    bool listComplete() const { return !scan_; }

    // The highlighted entry's index, -1 for none; setting it highlights that entry.
    int listIndex() const;
    void setListIndex(int index);

    int listCount() const { return model_.rowCount(); }
    QString list(int index) const;

    // The highlighted entry's name, empty when none is highlighted.
    QString fileName() const { return list(listIndex()); }

signals:
    // A listing of the directory begins: whatever changed on disk before this is in it.
    void listing();
    // That listing failed (the list is as it was), or has every entry.
    void listingFailed();
    void listed();
    // The highlight moved to an entry, by the pointer, the keyboard or setListIndex.
    void click();
    // A mouse button went down over the list; a right-button press does not move the highlight.
    void mouseDown(Qt::MouseButton button, const QPoint &pos);

protected:
    void mousePressEvent(QMouseEvent *event) override;
    // From no highlight, Home, Down and Up highlight the first entry and End the last.
    void keyPressEvent(QKeyEvent *event) override;
    // The caret stands on an entry only while the list has the focus, so that a screen reader
    // hears one focused object; the highlight stays.
    void focusInEvent(QFocusEvent *event) override;
    void focusOutEvent(QFocusEvent *event) override;
    // Neither Ctrl nor a press below the entries takes the highlight off.
    QItemSelectionModel::SelectionFlags
    selectionCommand(const QModelIndex &index, const QEvent *event = nullptr) const override;
    // Each entry's full name is its tooltip.
    bool viewportEvent(QEvent *event) override;
    void changeEvent(QEvent *event) override;

private:
    void highlightRow(int row);
    void startListing(const QString &directory, const QString &keep);
    void takeScanned();
    void goOnScanning();
    static constexpr int goOnUnpaintedMilliseconds = 200;
    // continuing: names handed over earlier in the same scan are among these and measured already.
    void display(const QString &directory, ScannedNames names, const QString &keep,
                 bool continuing = false);
    void measureEntries(bool continuing = false);

    QString path_;
    FilePattern pattern_;
    FileNameModel model_;
    std::unique_ptr<NameScan> scan_;
    quint64 scanGeneration_ = 0;
    qsizetype measuredBytes_ = 0;
    bool scanWaits_ = false;
    QString keep_;
    class FileNameDelegate *delegate_;
};

} // namespace platform
