// SPDX-License-Identifier: GPL-3.0-or-later
#include "remove_file.h"

#include "platform/errors.h"
#include "open_file.h"
#include "posix_path.h"

#include <cerrno>
#include <unistd.h>

namespace platform {

void removeFile(const QString &path)
{
    const QByteArray native = detail::nativePath(path);
    // unlink() never follows a link and never removes a directory.
    if (::unlink(native.constData()) != 0)
        detail::raisePathError(errno, native);
}

} // namespace platform
