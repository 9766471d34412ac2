// SPDX-License-Identifier: GPL-3.0-or-later
#include "images.h"

#include "computer.xpm"
#include "kestrova.xpm"
#include "notepad.xpm"
#include "update.xpm"

namespace images {
// Binds the shared picture names to the included XPM arrays; only pointers are stored, no picture
// is copied.
const Xpm kestrova = kestrova_xpm;
const Xpm update = update_xpm;
const Xpm notepad = notepad_xpm;
const Xpm computer = computer_xpm;
} // namespace images
