// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The program's pictures, 16-colour XPMs compiled in: Qt draws them straight from the arrays, so no
// image reader runs and no image plug-in is looked for at start-up.

namespace images {
using Xpm = const char *const *;

extern const Xpm kestrova; // the program's icon and the About box's picture
extern const Xpm update;   // cmdUpdate's face
extern const Xpm notepad;  // the editor's icon
extern const Xpm computer; // the directory chooser's icon
} // namespace images
