// SPDX-License-Identifier: GPL-3.0-or-later
#include "globals.h"

// Empties the five shared strings through their addresses, as they are at start.
void ResetGlobals()
{
    for (QString *value : {&WinDir, &IniFile, &BatchPath, &SelectedFile, &NewFileFlag})
        value->clear();
}
