// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Internal to the platform's file classes: a QString path as the bytes POSIX calls take. New code
// keeps the path as a NativePath (native_path.h) from the door on.

#include "native_path.h"

#include <QByteArray>
#include <QString>

namespace platform::detail {

// The path's bytes; an empty path, one holding a NUL, or one with a character no byte stands for is a
// bad file name.
inline QByteArray nativePath(const QString &path)
{
    return NativePath(path).bytes();
}

} // namespace platform::detail
