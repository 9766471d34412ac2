// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// What a file list shows, entry by entry.

#include "platform/controls/file_list_box.h"

#include <QStringList>

inline QStringList entries(const platform::FileListBox &list)
{
    QStringList names;
    for (int i = 0; i < list.listCount(); ++i)
        names << list.list(i);
    return names;
}

inline QStringList entries(const platform::FileListBox *list)
{
    return entries(*list);
}
