// SPDX-License-Identifier: GPL-3.0-or-later
#include "program_start.h"

#include "platform/errors.h"
#include "platform/files/open_file.h"
#include "platform/files/native_path.h"

#include <QFile>

#include <cerrno>
#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>

namespace platform {

namespace {

bool isDosNameCharacter(QChar c)
{
    // '%' is DOS's too, but a batch file's name is expanded like its lines and loses it.
    static const QString punctuation = QStringLiteral("!#$&'()-@^_`{}~");
    const char16_t u = c.unicode();
    return (u >= 'A' && u <= 'Z') || (u >= 'a' && u <= 'z') || (u >= '0' && u <= '9')
           || punctuation.contains(c);
}

bool isBatchFile(const QString &path)
{
    return path.endsWith(QLatin1String(".bat"), Qt::CaseInsensitive);
}

// DOSBox mounts the folder with MOUNT C "folder" and runs its autoexec as a batch file: a quote
// ends the folder early, a '%' is expanded, a control character breaks the line.
bool dosCanMount(const QString &folder)
{
    for (QChar c : folder) {
        if (c == QLatin1Char('"') || c == QLatin1Char('%') || c.unicode() < 0x20)
            return false;
    }
    return true;
}

bool sameInDosLetterCase(const QByteArray &a, const QByteArray &b)
{
    return a.size() == b.size() && qstrnicmp(a.constData(), b.constData(), a.size()) == 0;
}

// DOS names ignore letter case: another entry that differs from name only in case would be the
// one DOSBox might run.
bool hasTwinInOtherCase(const QByteArray &folder, const QByteArray &name)
{
    DIR *d = ::opendir(folder.isEmpty() ? "/" : folder.constData());
    if (!d)
        raiseFromErrno(errno, true);
    bool twin = false;
    while (const dirent *entry = ::readdir(d)) {
        const QByteArray other(entry->d_name);
        if (other != name && sameInDosLetterCase(other, name)) {
            twin = true;
            break;
        }
    }
    ::closedir(d);
    return twin;
}

// The path as QProcess will hand it on, checked to be the very bytes of the file.
QString exactArgument(const QString &path, const QByteArray &native)
{
    if (QFile::encodeName(path) != native)
        raise(ERR_BAD_FILE_NAME);
    return path;
}

} // namespace

bool isDosName(QStringView fileName)
{
    const qsizetype dot = fileName.indexOf(QLatin1Char('.'));
    if (dot < 1 || dot > 8)
        return false;
    const QStringView base = fileName.left(dot);
    const QStringView ext = fileName.mid(dot + 1);
    if (ext.isEmpty() || ext.size() > 3)
        return false;
    for (QChar c : base) {
        if (!isDosNameCharacter(c))
            return false;
    }
    for (QChar c : ext) {
        if (!isDosNameCharacter(c))
            return false;
    }
    return true;
}

StartCommand startCommandFor(const QString &name, const QString &currentDir, const QString &dosbox)
{
    // An empty name would be the current directory itself: there is no such file.
    if (name.isEmpty())
        raise(ERR_FILE_NOT_FOUND);
    // Absolute, so that no program can take a name beginning with '-' for an option.
    const QString path =
        name.startsWith(QLatin1Char('/'))
            ? name
            : (currentDir.endsWith(QLatin1Char('/')) ? currentDir : currentDir + QLatin1Char('/'))
                  + name;
    const NativePath program(path);
    const QByteArray &native = program.bytes();
    struct stat st;
    if (::stat(native.constData(), &st) != 0)
        detail::raisePathError(errno, program);
    // A FIFO, socket, device or folder is no program, whatever its name says.
    if (!S_ISREG(st.st_mode))
        raise(ERR_PATH_FILE_ACCESS);

    if (!isBatchFile(path)) {
        if (::access(native.constData(), X_OK) != 0)
            raiseFromErrno(errno);
        return {exactArgument(path, native), {}};
    }

    if (dosbox.isEmpty())
        raise(ERR_DOS_WINDOW_MISSING);
    // DOSBox runs the file by its DOS name: a name DOS cannot hold would run another file or none.
    const qsizetype slash = path.lastIndexOf(QLatin1Char('/'));
    const QString folder = path.left(slash);
    const QString fileName = path.mid(slash + 1);
    const qsizetype nativeSlash = native.lastIndexOf('/');
    if (!isDosName(fileName) || !dosCanMount(folder)
        || hasTwinInOtherCase(native.left(nativeSlash), native.mid(nativeSlash + 1)))
        raise(ERR_NOT_A_DOS_NAME);
    return {dosbox, {exactArgument(path, native), QStringLiteral("-exit")}};
}

} // namespace platform
