// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The resource meter's reading: MemAvailable as a share of MemTotal, from /proc/meminfo.

#include <QByteArray>

#include <cstdint>

namespace platform {

// /proc/meminfo held open: the meter reads it every second, and a read from offset 0 has the kernel
// write the text afresh, so the path walk, open and close are paid once.
class Meminfo {
public:
    Meminfo() = default;
    ~Meminfo();
    Meminfo(const Meminfo &) = delete;
    Meminfo &operator=(const Meminfo &) = delete;

    // The figure as it is now; 0 when the file cannot be read.
    uint16_t availablePercent();

private:
    int fd_ = -1;
};

// MemAvailable as a whole percentage of MemTotal, from the text of /proc/meminfo; 0 when either is
// missing.
uint16_t availableMemoryPercent(const QByteArray &meminfo);

} // namespace platform
