// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>

// The title of message boxes that are given none.
inline const QString &programTitle()
{
    static const QString title = QStringLiteral("KESTROVA");
    return title;
}
