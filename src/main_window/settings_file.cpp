// SPDX-License-Identifier: GPL-3.0-or-later
#include "settings_file.h"

#include "platform/errors.h"
#include "platform/files/current_directory.h"
#include "platform/files/path_codec.h"
#include "platform/files/record_file.h"

namespace settings_file {

namespace {

void requireUsableFolder(const QString &iniFile)
{
    if (iniFile.isEmpty() || !usableFolder(platform::parentFolder(iniFile)))
        platform::raise(platform::ERR_PATH_NOT_FOUND);
}

} // namespace

bool usableFolder(const QString &folder)
{
    if (folder.isEmpty())
        return false;
    // A link to the root is the root too.
    return platform::canonicalPath(folder) != QLatin1String("/");
}

QString pathIn(const QString &windowsDir)
{
    if (!usableFolder(windowsDir))
        platform::raise(platform::ERR_PATH_NOT_FOUND);
    return windowsDir + QStringLiteral("kestrova.inf");
}

// Directory names are stored as the file system spells them, byte for byte, so every path that can be
// listed can be stored.

QString readBatchPath(const QString &iniFile)
{
    requireUsableFolder(iniFile);
    // A file we may not write is read all the same, so the window shows what it holds.
    platform::RecordFile file(iniFile, RecordLength, platform::RecordFile::Access::ReadWriteOrRead);
    const QByteArray record = file.readRecord(1);
    file.close();
    if (record.isEmpty())
        return QString();
    if (record.size() < 2)
        platform::raise(platform::ERR_INPUT_PAST_END);
    const int length = uint8_t(record[0]) | (uint8_t(record[1]) << 8);
    if (length > MaxDirectoryLength)
        platform::raise(platform::ERR_BAD_RECORD_LENGTH);
    if (2 + length > record.size())
        platform::raise(platform::ERR_INPUT_PAST_END);
    const QByteArray text = record.mid(2, length);
    // A NUL ends a name for every system call: the text stops short of its length.
    if (text.contains('\0'))
        platform::raise(platform::ERR_INPUT_PAST_END);
    // Every directory the program stores is absolute; a relative one would name another folder
    // after each change of the current directory.
    if (!text.isEmpty() && !text.startsWith('/'))
        platform::raise(platform::ERR_INPUT_PAST_END);
    return platform::decodePath(text);
}

void writeBatchPath(const QString &iniFile, const QString &directory)
{
    requireUsableFolder(iniFile);
    bool ok = false;
    const QByteArray text = platform::encodePath(directory, &ok);
    if (!ok || text.contains('\0'))
        platform::raise(platform::ERR_BAD_FILE_NAME);
    if (text.size() > MaxDirectoryLength)
        platform::raise(platform::ERR_BAD_RECORD_LENGTH);
    QByteArray record;
    record.reserve(2 + text.size());
    record.append(char(text.size() & 0xFF));
    record.append(char((text.size() >> 8) & 0xFF));
    record.append(text);
    platform::RecordFile file(iniFile, RecordLength);
    file.writeRecord(1, record);
    file.close();
}

} // namespace settings_file
