// SPDX-License-Identifier: GPL-3.0-or-later
#include "unprivileged.h"

#include <linux/capability.h>
#include <sys/syscall.h>
#include <thread>
#include <unistd.h>

bool runWithoutCapabilities(const std::function<void()> &f)
{
    bool dropped = false;
    std::thread worker([&] {
        // The raw calls (libc has no wrapper); the kernel changes the calling thread only.
        __user_cap_header_struct header{_LINUX_CAPABILITY_VERSION_3, 0};
        __user_cap_data_struct data[_LINUX_CAPABILITY_U32S_3] = {};
        if (::syscall(SYS_capget, &header, data) != 0)
            return;
        for (auto &d : data)
            d.effective = 0;
        if (::syscall(SYS_capset, &header, data) != 0)
            return;
        dropped = true;
        f();
    });
    worker.join();
    return dropped;
}
