// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Lets screen readers read our own controls: a 3-D panel reads as the caption it shows.

namespace platform {

// Call once, after the QApplication exists and before windows are created.
void installAccessibility();

} // namespace platform
