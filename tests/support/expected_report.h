// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// What ReportError shows for a failure, written out on its own so that a test compares the window's
// message with the text a user is meant to read, not with the routine that made it.

#include "platform/errors.h"

#include <QMap>
#include <QString>

inline QString expectedReport(int error)
{
    static const QMap<int, QString> advice{
        {platform::ERR_PATH_NOT_FOUND, "The path is invalid.  Check the path then try again."},
        {platform::ERR_FILE_NOT_FOUND, "File not found. Locate the file then try again."}};
    return platform::errorText(error) + "\r\n"
           + advice.value(error, "Program will continue without Performing the procedure.");
}
