// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The shared values back to those at start, for a test that runs several program lifetimes in one
// process: every value of shared/globals.h.

#include "shared/globals.h"

inline void resetGlobals()
{
    for (QString *value : {&WinDir, &IniFile, &BatchPath, &SelectedFile, &NewFileFlag})
        value->clear();
}
