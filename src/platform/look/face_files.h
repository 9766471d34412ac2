// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The control font's faces handed to fontconfig as files it has been told about before. Qt's own
// way in, QFontDatabase::addApplicationFontFromData, has FreeType and fontconfig take every face
// apart again at each start. Kept as files in a folder of their own, each face is asked of
// fontconfig once, and what it answered (the face's pattern: family, style, size, characters) is
// kept beside them as text and read back at the next start. The patterns go into fontconfig's
// application set as Qt puts its own faces there, so fontconfig's rules on which fonts to take
// (which may refuse bitmap fonts) are not asked, and Qt lists them with the system's fonts.

#include "raster_font.h"

#include <QString>

namespace platform::face_files {

// The folder that holds the faces byte for byte, beside the face cache: one already there, or one
// written now (into a folder of another name, then renamed). Empty when none could be made.
QString keep(const QString &cachePath, const RasterFaces &faces);

// Puts the folder's faces into fontconfig's application set, with the patterns kept for them (asked
// of fontconfig and kept first when there are none, or they are not this fontconfig's), and gives
// their family. Returns how many; none unless every face was found. Once added, the faces are added
// again whenever Qt clears the set, which it does when its own application fonts change.
int add(const QString &folder, int faceCount, QString *family);

// Takes the faces out of the application set again, and adds them no more. Clears the whole set:
// only for use before Qt has put faces of its own there.
void remove();

} // namespace platform::face_files
