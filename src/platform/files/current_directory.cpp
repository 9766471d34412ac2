#include "current_directory.h"

#include "path_codec.h"
#include "platform/errors.h"

#include <QDir>

#include <cerrno>
#include <cstdlib>
#include <memory>
#include <unistd.h>

namespace platform {

QString currentDirectory()
{
    // With a null buffer getcwd allocates one as long as the name needs.
    const std::unique_ptr<char, decltype(&std::free)> cwd(::getcwd(nullptr, 0), &std::free);
    if (!cwd)
        raiseFromErrno(errno, true);
    return decodePath(cwd.get());
}

QString absolutePath(const QString &path)
{
    // QFileInfo would make the path absolute through the locale's codec and lose bytes that are not
    // UTF-8; cleaning is plain string work.
    if (path.startsWith(QLatin1Char('/')))
        return QDir::cleanPath(path);
    const QString base = currentDirectory();
    return QDir::cleanPath(path.isEmpty() ? base : base + QLatin1Char('/') + path);
}

} // namespace platform
