// SPDX-License-Identifier: GPL-3.0-or-later
#include "meminfo.h"

#include <QByteArrayView>

#include <cerrno>
#include <fcntl.h>
#include <unistd.h>

namespace platform {

Meminfo::~Meminfo()
{
    if (fd_ >= 0)
        ::close(fd_);
}

uint16_t Meminfo::availablePercent()
{
    if (fd_ < 0)
        fd_ = ::open("/proc/meminfo", O_RDONLY | O_CLOEXEC);
    if (fd_ < 0)
        return 0;
    // One read into the stack: the two fields lead the file, which is far shorter.
    char text[8192];
    ssize_t n;
    do {
        n = ::pread(fd_, text, sizeof text, 0);
    } while (n < 0 && errno == EINTR);
    if (n <= 0) {
        // Opened afresh at the next reading.
        ::close(fd_);
        fd_ = -1;
        return 0;
    }
    return availableMemoryPercent(QByteArray::fromRawData(text, qsizetype(n)));
}

uint16_t availableMemoryPercent(const QByteArray &meminfo)
{
    // Read every second: views into the text, nothing copied.
    auto field = [&](QByteArrayView name) -> qint64 {
        QByteArrayView rest(meminfo);
        for (;;) {
            const qsizetype end = rest.indexOf('\n');
            const QByteArrayView line = end < 0 ? rest : rest.first(end);
            if (line.size() > name.size() && line.startsWith(name) && line[name.size()] == ':') {
                const QByteArrayView value = line.sliced(name.size() + 1).trimmed();
                const qsizetype blank = value.indexOf(' ');
                return (blank < 0 ? value : value.first(blank)).toLongLong();
            }
            if (end < 0)
                return -1;
            rest = rest.sliced(end + 1);
        }
    };
    const qint64 total = field("MemTotal");
    const qint64 available = field("MemAvailable");
    if (total <= 0 || available < 0)
        return 0;
    return uint16_t(qMin<qint64>(100, available * 100 / total));
}

} // namespace platform
