// SPDX-License-Identifier: GPL-3.0-or-later
#include "remove_file.h"

#include "platform/errors.h"
#include "open_file.h"
#include "native_path.h"

#include <cerrno>
#include <unistd.h>

namespace platform {

namespace {

void removeAt(const NativePath &path)
{
    // unlink() never follows a link; a FIFO, socket or device goes like a file. A folder in the
    // file's place goes only when it is empty: nothing in it was ever listed.
    if (::unlink(path.constData()) == 0)
        return;
    if (errno != EISDIR)
        detail::raisePathError(errno, path);
    if (::rmdir(path.constData()) != 0)
        raise(errno == ENOTEMPTY || errno == EEXIST ? ERR_PATH_FILE_ACCESS : errorFromErrno(errno));
}

} // namespace

void removeFile(const QString &path)
{
    removeAt(NativePath(path));
}

} // namespace platform
