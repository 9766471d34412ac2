// SPDX-License-Identifier: GPL-3.0-or-later
#include "drive_list_box.h"

#include "platform/files/current_directory.h"
#include "platform/files/directories.h"
#include "platform/platform.h"

#include <QListView>
#include <QStyleOptionComboBox>
#include <QStylePainter>

namespace platform {

DriveListBox::DriveListBox(QWidget *parent) : QComboBox(parent)
{
    auto *popup = new QListView(this);
    popup->setUniformItemSizes(true);
    setView(popup);
    setInsertPolicy(QComboBox::NoInsert);
    // The drives must be listed first, since showDrive() looks its path up among the entries.
    refresh();
    const QString here = currentDirectoryIfAny();
    // Without a current directory the first drive is taken; value(0) gives an empty string when
    // there are no drives.
    showDrive(here.isEmpty() ? drives().value(0) : here);
    connect(this, &QComboBox::currentIndexChanged, this, [this] {
        // The index can change while the drive stays the same, so drives are compared, not
        // indexes.
        if (drive() == reported_)
            return;
        reported_ = drive();
        emit change();
    });
}

QStringList DriveListBox::drives() const
{
    QStringList all;
    for (int i = 0; i < count(); ++i)
        all.append(itemText(i));
    return all;
}

void DriveListBox::select(const QString &drive)
{
    const int index = findText(drive, Qt::MatchExactly | Qt::MatchCaseSensitive);
    // A drive that is not listed leaves the selection alone.
    if (index >= 0)
        setCurrentIndex(index);
}

void DriveListBox::setDrive(const QString &path)
{
    select(driveOf(drives(), path));
}

void DriveListBox::showDrive(const QString &path)
{
    const QSignalBlocker quiet(this);
    select(driveOf(drives(), path));
    // With signals blocked the handler does not run, so reported_ is updated here. Otherwise,
    // going back to the drive announced earlier would look like no change and emit nothing.
    reported_ = drive();
}

void DriveListBox::refresh()
{
    // Read before clear() empties the selection.
    const QString selected = drive();
    const QIcon icon = style()->standardIcon(QStyle::SP_DriveHDIcon);
    const QSignalBlocker quiet(this);
    clear();
    for (const QString &mount : platform::current().Drives())
        addItem(icon, mount);
    // If the drive is gone, the selection stays on the first entry, which QComboBox selects when
    // an empty box is filled, and no change() is emitted.
    if (!selected.isEmpty())
        select(selected);
    reported_ = drive();
}

void DriveListBox::paintEvent(QPaintEvent *)
{
    QStylePainter painter(this);
    QStyleOptionComboBox option;
    initStyleOption(&option);
    // The frame and field are drawn with the list's base colour as their button brush, then the
    // arrow with the untouched palette, and the label last, on top.
    QStyleOptionComboBox field = option;
    field.subControls = QStyle::SC_ComboBoxFrame | QStyle::SC_ComboBoxEditField;
    field.palette.setBrush(QPalette::Button, option.palette.base());
    painter.drawComplexControl(QStyle::CC_ComboBox, field);
    QStyleOptionComboBox arrow = option;
    arrow.subControls = QStyle::SC_ComboBoxArrow;
    painter.drawComplexControl(QStyle::CC_ComboBox, arrow);
    painter.drawControl(QStyle::CE_ComboBoxLabel, option);
}

} // namespace platform
