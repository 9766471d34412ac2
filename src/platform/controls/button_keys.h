// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Enter on push buttons as the classic desktop has it, in every kind of window.

class QWidget;

namespace platform {

// Enter (either key) presses the focused push button of window, as Space does, and a push button
// is drawn as the default button while it has the focus. With no push button focused no button
// answers Enter: a window whose own default answers it sets that up itself. Covers the push
// buttons window holds when called.
void enableButtonKeys(QWidget *window);

} // namespace platform
