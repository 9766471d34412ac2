// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// What the kernel counts for this process, to see what a call read, held or left open.

#include <QByteArray>

// The number on the line of /proc/self/<file> that starts with key ("rchar:", "VmHWM:"), a trailing
// " kB" dropped; -1 when unavailable.
qint64 procValue(const char *file, const QByteArray &key);

// How many file descriptors the process has open.
int openDescriptors();

// True when AddressSanitizer is built in: it keeps freed memory in quarantine, so peaks mean nothing.
constexpr bool addressSanitizer =
#if defined(__SANITIZE_ADDRESS__)
    true;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
    true;
#else
    false;
#endif
#else
    false;
#endif
