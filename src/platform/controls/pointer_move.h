#pragma once
// The "pointer moved over a control" event, buttons pressed or not, wherever inside the control the
// pointer is: over a list's viewport and scroll bars as well as its frame.

#include <functional>

class QWidget;

namespace platform {

// Calls handler on every pointer move over control or the widgets it is made of.
void onPointerMove(QWidget *control, std::function<void()> handler);

} // namespace platform
