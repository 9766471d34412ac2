// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The drive list: a drop-down list of the drives, the mounted file systems that hold files, by
// mount point. It reads them from the platform when it is created.

#include <QComboBox>

namespace platform {

class DriveListBox : public QComboBox {
    Q_OBJECT

public:
    // Starts at the drive of the process's current directory.
    explicit DriveListBox(QWidget *parent = nullptr);

    // The selected drive's mount point.
    QString drive() const { return currentText(); }

    // Selects the drive that holds path; another drive than before emits change().
    void setDrive(const QString &path);

    // Selects the drive that holds path without a change(): for bringing the list back in line.
    void showDrive(const QString &path);

    // Re-reads the drives; the selection stays on its drive while that is still mounted.
    void refresh();

    int listCount() const { return count(); }
    QString list(int index) const { return itemText(index); }

signals:
    // The selected drive changed, by the user or by setDrive().
    void change();

protected:
    // The closed box shows its drive on the list's back colour; the arrow stays a grey button.
    void paintEvent(QPaintEvent *event) override;

private:
    QStringList drives() const;
    void select(const QString &drive);

    QString reported_; // the drive that change() last announced
};

} // namespace platform
