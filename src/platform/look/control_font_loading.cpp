// SPDX-License-Identifier: GPL-3.0-or-later
#include "control_font_loading.h"

#include "platform/files/background.h"

#include "face_cache.h"
#include "face_files.h"
#include "raster_font.h"

#include <QCoreApplication>
#include <QFile>
#include <QFontDatabase>
#include <QThread>

#include <fontconfig/fontconfig.h>

#include <future>
#include <system_error>
#include <vector>

namespace platform::control_font {

namespace {

struct ReadFont {
    KeptFaces kept;
};

ReadFont readFont(const QString &fontFile)
{
    // Fontconfig reads the desktop's whole configuration the first time it is asked anything.
    FcInit();
    return {readKeptFaces(fontFile, faceCachePath())};
}

// The faces as files fontconfig has read before (face_files.h), so that neither it nor FreeType
// takes them apart at this start. Qt must list its fonts after they are in: should it have listed
// them before, they are taken out again and given to Qt the usual way.
bool addFaceFiles(const RasterFaces &faces)
{
    const int count = int(faces.regular.size() + faces.bold.size());
    if (count == 0)
        return false;
    const QString folder = face_files::keep(faceCachePath(), faces);
    QString family;
    if (folder.isEmpty() || face_files::add(folder, count, &family) != count)
        return false;
    if (QFontDatabase::families().contains(family))
        return true;
    face_files::remove();
    return false;
}

void registerFont(const QString &fontFile, const ReadFont &font, int factor)
{
    // The font is bitmap-only: its strikes go to Qt as faces of their own, sized and emboldened
    // as Windows did. The file itself stays out of Qt's reach, or Qt would offer its first strike
    // at the wrong size. Should the file ever come with outlines, Qt can take it as it is.
    if (font.kept.stamp) {
        const RasterFaces faces = facesFor(fontFile, font.kept, faceCachePath(), factor);
        if (!addFaceFiles(faces) && addRasterFaces(faces) == 0)
            QFontDatabase::addApplicationFont(fontFile);
    }
    // Qt lists the system's fonts when a font is first looked up: here, not in front of the window.
    QFontDatabase::families();
}

struct Loading {
    std::promise<int> factor;
    background::Job done;
    bool handedOver = false;
};

Loading &loading()
{
    static Loading state;
    return state;
}

} // namespace

void startReading(const QString &fontFile)
{
    Loading &state = loading();
    if (!state.done.isNull())
        return;
    // Qt takes the first thread that makes an object of its own (the reading thread's files are
    // such objects) for the main thread: this one, then, before the reading thread starts.
    QThread::currentThread();
    // A program that ends before handing over the factor breaks the promise, which ends the job.
    state.done = background::run(
        [fontFile, factor = state.factor.get_future().share()](const std::atomic<bool> &) {
            const ReadFont font = readFont(fontFile);
            int scale = 1;
            try {
                scale = factor.get();
            } catch (const std::future_error &) {
                return; // the program ended before its application object was made
            }
            registerFont(fontFile, font, scale);
        });
}

void startRegistering(const QString &fontFile, int factor)
{
    Loading &state = loading();
    if (state.done.isNull()) {
        registerFont(fontFile, readFont(fontFile), factor);
        return;
    }
    if (state.handedOver)
        return;
    state.handedOver = true;
    state.factor.set_value(factor);
    // Qt's font database must not be written to once the application object is gone.
    qAddPostRoutine(awaitRegistered);
}

void awaitRegistered()
{
    Loading &state = loading();
    // Runs it here should no thread have started it yet.
    if (state.handedOver)
        state.done.wait();
}

} // namespace platform::control_font
