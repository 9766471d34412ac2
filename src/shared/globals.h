// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The values every window reads and writes directly. All are text, empty at start.

#include <QString>

inline QString WinDir;       // the Windows directory, ending with "/"
inline QString IniFile;      // WinDir + "kestrova.inf"
inline QString BatchPath;    // the batch directory, ending with "/" once the user has chosen one
inline QString SelectedFile; // full path of the file last highlighted in fileBatch
inline QString NewFileFlag;  // "Yes" while the editor runs in new mode
