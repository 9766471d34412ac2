// SPDX-License-Identifier: GPL-3.0-or-later
#include "globals.h"

void ResetGlobals()
{
    for (QString *value : {&WinDir, &IniFile, &BatchPath, &SelectedFile, &NewFileFlag})
        value->clear();
}

QString inBatchPath(const QString &name)
{
    if (BatchPath.isEmpty() || BatchPath.endsWith(QLatin1Char('/')))
        return BatchPath + name;
    return BatchPath + QLatin1Char('/') + name;
}
