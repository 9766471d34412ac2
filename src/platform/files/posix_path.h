#pragma once
// Internal to the platform's file classes: a QString path as the bytes POSIX calls take.

#include "platform/errors.h"

#include <QByteArray>
#include <QFile>
#include <QString>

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

} // namespace platform::detail
