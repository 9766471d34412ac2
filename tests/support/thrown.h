// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The error number a call throws.

#include "platform/errors.h"

#include <utility>

// The number of the PlatformError f throws, or -1 when it throws nothing.
template <typename F> int thrownNumber(F &&f)
{
    try {
        f();
    } catch (const platform::PlatformError &e) {
        return e.number();
    }
    return -1;
}

// The same, with 0 for a call that throws nothing (no error has the number 0).
template <typename F> int errorOf(F &&f)
{
    const int number = thrownNumber(std::forward<F>(f));
    return number < 0 ? 0 : number;
}
