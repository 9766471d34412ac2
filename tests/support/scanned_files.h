// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The names a scan found as strings, to compare with a list.

#include "platform/files/directory_scan.h"

#include <QStringList>

inline QStringList namesOf(const platform::ScannedNames &names)
{
    QStringList list;
    list.reserve(names.size());
    for (qsizetype i = 0; i < names.size(); ++i)
        list.append(names.name(i));
    return list;
}

inline QStringList scanFiles(const QString &dir, const platform::FilePattern &pattern)
{
    return namesOf(platform::scanNames(dir, pattern));
}
