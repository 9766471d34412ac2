#include "globals.h"

void ResetGlobals()
{
    for (QString *value : {&WinDir, &IniFile, &BatchPath, &SelectedFile, &NewFileFlag})
        value->clear();
}
