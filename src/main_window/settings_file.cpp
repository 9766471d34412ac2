#include "settings_file.h"

#include "platform/errors.h"
#include "platform/files/record_file.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace settings_file {

namespace {

void requireUsableFolder(const QString &iniFile)
{
    if (iniFile.isEmpty() || !UsableFolder(QFileInfo(iniFile).absolutePath()))
        platform::raise(platform::ERR_PATH_NOT_FOUND);
}

} // namespace

bool UsableFolder(const QString &folder)
{
    if (folder.isEmpty())
        return false;
    // A link to the root is the root too.
    const QFileInfo info(folder);
    return !QDir(info.exists() ? info.canonicalFilePath() : info.absoluteFilePath()).isRoot();
}

QString PathIn(const QString &windowsDir)
{
    if (!UsableFolder(windowsDir))
        platform::raise(platform::ERR_PATH_NOT_FOUND);
    return windowsDir + QStringLiteral("kestrova.inf");
}

// Directory names are stored as the file system spells them, byte for byte, so every path that can be
// listed can be stored.

QString ReadBatchPath(const QString &iniFile)
{
    requireUsableFolder(iniFile);
    platform::RecordFile file(iniFile, RecordLength);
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
    return QFile::decodeName(record.mid(2, length));
}

void WriteBatchPath(const QString &iniFile, const QString &directory)
{
    requireUsableFolder(iniFile);
    const QByteArray text = QFile::encodeName(directory);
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
