// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Directories: listing the subdirectories of one, and the current directory that each drive keeps
// for the run (the process's own is in current_directory.h).

#include <QHash>
#include <QString>
#include <QStringList>

namespace platform {

// The subdirectories of dir (or links to them), sorted without regard to case; hidden ones (a
// leading dot) are left out, as DOS leaves out hidden directories. Throws PlatformError: 76 when
// dir is no directory, 70 when it may not be read.
QStringList scanDirectories(const QString &dir);

// True when path names a directory, or a link to one.
bool isDirectory(const QString &path);

// What a system with drive letters keeps per drive: the directory last made current on it.
class DriveDirectories {
public:
    // The remembered directory of drive, or the nearest one above it that still exists, never
    // leaving the drive; the drive's mount point when nothing is remembered.
    QString of(const QString &drive) const;

    // Makes directory current (setCurrentDirectory) and remembers it for the drive of drives that
    // holds it. Throws PlatformError, remembering nothing.
    void change(const QStringList &drives, const QString &directory);

private:
    QHash<QString, QString> remembered_;
};

} // namespace platform
