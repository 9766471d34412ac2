// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The error number a call throws.

#include "platform/errors.h"

// The number of the PlatformError f throws, or -1 when it throws nothing.
template <typename F>
int thrownNumber(F &&f)
{
    try {
        f();
    } catch (const platform::PlatformError &e) {
        return e.number();
    }
    return -1;
}
