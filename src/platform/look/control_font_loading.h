// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Loading the control font off the start-up's critical path. Reading the font file and the
// desktop's font configuration needs no display, and handing the faces to Qt's font database
// (whose functions are thread-safe) needs no window: both run on a thread of their own while the
// application object connects to the display and the first window builds its controls. Text is
// first measured when that window is laid out; by then the font must be complete.

#include <QString>

namespace platform::control_font {

// Before the application object exists: starts reading the font file and the font configuration.
void startReading(const QString &fontFile);

// Once the application object exists and the screen's whole scale factor is known: the faces go
// to Qt's font database, on the reading thread if one was started, here and now otherwise.
void startRegistering(const QString &fontFile, int factor);

// Before the first text is measured: returns once every face is in Qt's font database. Returns
// at once when nothing is being registered.
void awaitRegistered();

} // namespace platform::control_font
