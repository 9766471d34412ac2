// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Permission checks that hold even when the tests run as root.

#include <functional>

// Runs f on a thread of its own that has dropped every effective capability, so that permission bits
// hold for it as for any user: root passes them only through its capabilities, which Linux keeps
// per thread. f should only compute; check what it found after the call, on the test's thread.
// False, with f not run, when the capabilities could not be dropped.
bool runWithoutCapabilities(const std::function<void()> &f);
