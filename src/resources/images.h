// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The images live in the core library's resources; a static library has to register them by hand.

#include <QtGlobal>

inline void LoadImages()
{
    Q_INIT_RESOURCE(resources);
}
