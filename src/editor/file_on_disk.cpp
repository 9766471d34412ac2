// SPDX-License-Identifier: GPL-3.0-or-later
#include "file_on_disk.h"

#include "batch_text/loaded_text.h"
#include "platform/errors.h"

#include <QEvent>
#include <QTimer>
#include <QWidget>

// Tells another program's write by two records: the identity of the bytes loaded or saved, and the
// file's stat at the latest look. A load or save sets both, while the checks move only the second,
// so a change already found still differs from the first.
FileOnDisk::FileOnDisk(QWidget *window)
{
    window->installEventFilter(this);
}

bool FileOnDisk::eventFilter(QObject *watched, QEvent *event)
{
    // Later, not within the activation: what is done then may open a modal box.
    if (event->type() == QEvent::WindowActivate)
        QTimer::singleShot(0, this, &FileOnDisk::activated);
    // The base filter returns false, so the window still receives its event.
    return QObject::eventFilter(watched, event);
}

std::optional<platform::FileIdentity> FileOnDisk::identify(const QString &path)
{
    try {
        return platform::identifyFile(path, loaded_text::largestFile);
    } catch (const platform::PlatformError &) {
        return std::nullopt;
    }
}

void FileOnDisk::loaded(const QString &path, const std::optional<platform::FileIdentity> &identity)
{
    path_ = path;
    remembered_ = identity;
    // No identity leaves both records empty, and both checks then answer false.
    lastLook_ = remembered_ ? std::optional(remembered_->stat) : std::nullopt;
}

void FileOnDisk::saved(const QString &path, std::span<const QByteArrayView> pieces)
{
    saved(path, platform::identifyWritten(path, pieces));
}

void FileOnDisk::saved(const QString &path, const std::optional<platform::FileIdentity> &identity)
{
    path_ = path;
    remembered_ = identity;
    lastLook_ = remembered_ ? std::optional(remembered_->stat) : std::nullopt;
}

bool FileOnDisk::changedSince(const QString &path)
{
    if (!remembered_ || path != path_)
        return false;
    const std::optional<platform::FileStat> now = platform::statFile(path);
    // lastLook_ stays, so a file that returns is compared with the look before it went.
    if (!now)
        return false;
    lastLook_ = now;
    return !platform::holdsTheSameBytes(path, *remembered_);
}

bool FileOnDisk::changedSinceLastLook(const QString &path)
{
    if (!remembered_ || path != path_)
        return false;
    const std::optional<platform::FileStat> now = platform::statFile(path);
    if (!now || now == lastLook_)
        return false;
    // Loaded with stat A, rewritten to B: this call answers true, the next finds B equal to B and
    // answers false, yet changedSince() still answers true.
    lastLook_ = now;
    // Touched, or written back as it was: nothing to tell.
    return !platform::holdsTheSameBytes(path, *remembered_);
}
