// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The control font's faces kept on disk between runs, so that a start reads one small file instead
// of taking the font file's strikes apart and building every face again. The faces are only as
// good as what they were built from: the cache names the font file's stamp and the code that made
// them, and a cache that names another, or fails its own checks, is not used.

#include "raster_font.h"
#include "platform/files/file_identity.h"

#include <QByteArray>
#include <QString>

#include <optional>

namespace platform {

struct FaceCacheKey {
    FileStat source;  // the font file the faces were made of
    QByteArray maker; // the face-making code that made them
};

// The faces for the factors 1 to `factors`, `strikes` faces of each weight a factor, in the order
// rasterFaces gives them.
struct CachedFaces {
    int factors = 0;
    int strikes = 0;
    RasterFaces faces;
};

// The code the faces are made by, as this build has it.
QByteArray faceMaker();

// Where the faces are kept: kestrova/ under the user's cache directory.
QString faceCachePath();

// The faces the file holds when it was written for this key and is whole; nothing otherwise.
std::optional<CachedFaces> readFaceCache(const QString &path, const FaceCacheKey &key);

// Writes the file whole or not at all (a temporary file renamed into place); false when it could
// not be written, which costs only the next start its time.
bool writeFaceCache(const QString &path, const FaceCacheKey &key, const CachedFaces &faces);

// The faces for the factors 1 to `factor` alone; `cached` holds at least that many.
RasterFaces firstFactors(const CachedFaces &cached, int factor);

// What a start knows of the font before the screen's scale is known: the file's stamp (none when
// there is no file) and the faces kept for it.
struct KeptFaces {
    std::optional<FileStat> stamp;
    std::optional<CachedFaces> cached;
};
KeptFaces readKeptFaces(const QString &fontFile, const QString &cachePath);

// The file's faces for the factors 1 to `factor`, as rasterFaces makes them: the kept ones when
// they reach that far, else built from the file and kept for the next start.
RasterFaces facesFor(const QString &fontFile, const KeptFaces &kept, const QString &cachePath,
                     int factor);

} // namespace platform
