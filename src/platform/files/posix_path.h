// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Internal to the platform's file classes: a QString path as the bytes POSIX calls take.

#include "path_codec.h"
#include "platform/errors.h"

#include <QByteArray>
#include <QString>

namespace platform::detail {

// The path's bytes; an empty path, one holding a NUL, or one with a character no byte stands for is a
// bad file name.
inline QByteArray nativePath(const QString &path)
{
    bool ok = false;
    QByteArray native = encodePath(path, &ok);
    if (native.isEmpty() || !ok || native.contains('\0'))
        raise(ERR_BAD_FILE_NAME);
    return native;
}

} // namespace platform::detail
