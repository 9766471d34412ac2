// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The menu bar from the keyboard, as on the original desktop: F10, like Alt pressed and released
// alone, selects the first menu without opening it; Down or Enter then opens it.

class QMainWindow;

namespace platform {

void enableMenuKeys(QMainWindow *window);

} // namespace platform
