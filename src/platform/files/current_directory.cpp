// SPDX-License-Identifier: GPL-3.0-or-later
#include "current_directory.h"

#include "path_codec.h"
#include "platform/errors.h"
#include "native_path.h"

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

QString currentDirectoryIfAny()
{
    const std::unique_ptr<char, decltype(&std::free)> cwd(::getcwd(nullptr, 0), &std::free);
    return cwd ? decodePath(cwd.get()) : QString();
}

void setCurrentDirectory(const QString &directory)
{
    if (::chdir(NativePath(directory).constData()) != 0)
        raiseFromErrno(errno, true);
}

QString absolutePath(const QString &path)
{
    // QFileInfo would make the path absolute through the locale's codec and lose bytes that are not
    // UTF-8; cleaning is plain string work.
    const QString joined = path.startsWith(QLatin1Char('/')) ? path
                           : path.isEmpty()                  ? currentDirectory()
                                            : currentDirectory() + QLatin1Char('/') + path;
    QString clean = QDir::cleanPath(joined);
    // The root is its own parent, which cleanPath leaves unsaid.
    while (clean.startsWith(QLatin1String("/../")))
        clean.remove(0, 3);
    return clean == QLatin1String("/..") ? QStringLiteral("/") : clean;
}

QString canonicalPath(const QString &path)
{
    bool ok = false;
    const QByteArray native = encodePath(path, &ok);
    if (ok && !native.isEmpty() && !native.contains('\0')) {
        std::unique_ptr<char, decltype(&std::free)> resolved(
            ::realpath(native.constData(), nullptr), &std::free);
        if (resolved)
            return decodePath(QByteArrayView(resolved.get()));
    }
    return absolutePath(path);
}

QString parentFolder(const QString &path)
{
    const QString absolute = absolutePath(path);
    const qsizetype slash = absolute.lastIndexOf(QLatin1Char('/'));
    return slash <= 0 ? QStringLiteral("/") : absolute.left(slash);
}

} // namespace platform
