#pragma once
// Internal to the platform's file classes: a QString path as the bytes POSIX calls take, and the error
// number of a failed open().

#include "platform/errors.h"

#include <QByteArray>
#include <QFile>
#include <QString>

#include <cerrno>
#include <sys/stat.h>

namespace platform::detail {

// The path in the file system's encoding; an empty path, or one holding a NUL, is a bad file name.
inline QByteArray nativePath(const QString &path)
{
    if (path.isEmpty())
        raise(ERR_BAD_FILE_NAME);
    QByteArray native = QFile::encodeName(path);
    if (native.contains('\0'))
        raise(ERR_BAD_FILE_NAME);
    return native;
}

// True when the directory that would hold path exists.
inline bool parentDirectoryExists(const QByteArray &native)
{
    const qsizetype slash = native.lastIndexOf('/');
    const QByteArray parent = slash < 0 ? QByteArray(".") : slash == 0 ? QByteArray("/") : native.left(slash);
    struct stat st;
    return ::stat(parent.constData(), &st) == 0 && S_ISDIR(st.st_mode);
}

// Throws the error of a failed open(): a missing file is 53, unless a directory on the way is missing (76).
[[noreturn]] inline void raiseOpenError(int err, const QByteArray &native)
{
    if (err == ENOENT)
        raiseFromErrno(err, !parentDirectoryExists(native));
    raiseFromErrno(err);
}

} // namespace platform::detail
