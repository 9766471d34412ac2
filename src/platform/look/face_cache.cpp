// SPDX-License-Identifier: GPL-3.0-or-later
#include "face_cache.h"

#include <QDataStream>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QStandardPaths>

#include <algorithm>
#include <cstring>

namespace platform {

namespace {

// The file holds the 15 characters without the closing null, hence the sizeof magic - 1 in reading
// and writing.
constexpr char magic[] = "kestrova faces\n";
// To be raised whenever the layout written by writeFaceCache() changes: a file with another number
// is refused and made anew.
constexpr quint32 format = 1;
// A face is a few kilobytes; far more than that is no file of ours.
constexpr int maxFaces = 1024;
// Compared with the file's size before anything is read into memory.
constexpr qint64 maxBytes = 64 * 1024 * 1024;

// FNV-1a over 8-byte words: it only has to catch a damaged file, cheaply.
quint64 checksum(const char *data, qsizetype size)
{
    quint64 h = 0xcbf29ce484222325ull;
    qsizetype i = 0;
    // 20 bytes go in as two words and four single bytes. The words are in the machine's own byte
    // order, as is the stored sum. memcpy, because the data need not be aligned for a quint64.
    for (; i + 8 <= size; i += 8) {
        quint64 word;
        std::memcpy(&word, data + i, 8);
        h = (h ^ word) * 0x100000001b3ull;
    }
    for (; i < size; ++i)
        h = (h ^ quint8(data[i])) * 0x100000001b3ull;
    return h;
}

// Reader and writer both build the key here, so comparing two keys is comparing bytes: a font file
// with another size, time, inode or device, or another maker, makes the cache stale.
void writeKey(QDataStream &out, const FaceCacheKey &key)
{
    const FileStat &s = key.source;
    out << key.maker << qint64(s.size) << qint64(s.modifiedNs) << qint64(s.changedNs)
        << quint64(s.inode) << quint64(s.device);
}

} // namespace

QByteArray faceMaker()
{
    return QByteArrayLiteral(KESTROVA_FACE_MAKER);
}

// Empty when there is no cache location; reading then finds nothing and writing does nothing.
QString faceCachePath()
{
    const QString base = QStandardPaths::writableLocation(QStandardPaths::GenericCacheLocation);
    return base.isEmpty() ? QString() : base + QStringLiteral("/kestrova/control-font.faces");
}

// Any mismatch gives nullopt rather than part of the faces, and facesFor() then makes them from
// the font file.
std::optional<CachedFaces> readFaceCache(const QString &path, const FaceCacheKey &key)
{
    QFile file(path);
    if (path.isEmpty() || !file.open(QIODevice::ReadOnly) || file.size() > maxBytes)
        return std::nullopt;
    const QByteArray bytes = file.readAll();
    constexpr qsizetype sumSize = sizeof(quint64);
    if (bytes.size() < qsizetype(sizeof magic) + sumSize)
        return std::nullopt;
    const qsizetype body = bytes.size() - sumSize;
    quint64 sum = 0;
    std::memcpy(&sum, bytes.constData() + body, sumSize);
    // Checked before the stream takes the bytes apart, so that damaged lengths and counts are not
    // acted on.
    if (sum != checksum(bytes.constData(), body))
        return std::nullopt;

    QByteArray expectedKey;
    {
        QDataStream k(&expectedKey, QIODevice::WriteOnly);
        writeKey(k, key);
    }
    QDataStream in(bytes.first(body));
    in.setVersion(QDataStream::Qt_6_0);
    QByteArray head(sizeof magic - 1, '\0');
    in.readRawData(head.data(), int(head.size()));
    quint32 version = 0;
    QByteArray storedKey;
    qint32 factors = 0, strikes = 0;
    in >> version >> storedKey >> factors >> strikes;
    // Multiplied in 64 bits: 65536 factors of 65536 strikes would overflow an int before the limit
    // could catch them.
    if (in.status() != QDataStream::Ok || head != magic || version != format
        || storedKey != expectedKey || factors < 1 || strikes < 1
        || qint64(factors) * strikes > maxFaces)
        return std::nullopt;
    CachedFaces cached{factors, strikes, {}};
    for (QList<QByteArray> *weight : {&cached.faces.regular, &cached.faces.bold}) {
        for (int i = 0; i < factors * strikes; ++i) {
            QByteArray face;
            in >> face;
            // A stream that has run out also yields an empty face, so a count too high for the
            // data stops here.
            if (face.isEmpty())
                return std::nullopt;
            weight->append(face);
        }
    }
    if (in.status() != QDataStream::Ok || !in.atEnd())
        return std::nullopt;
    return cached;
}

bool writeFaceCache(const QString &path, const FaceCacheKey &key, const CachedFaces &cached)
{
    // The file stores only the two counts, not the length of each list, so both lists must have
    // exactly factors * strikes faces to be read back.
    const auto expected = qsizetype(cached.factors) * cached.strikes;
    if (path.isEmpty() || cached.factors < 1 || cached.strikes < 1
        || cached.faces.regular.size() != expected || cached.faces.bold.size() != expected)
        return false;
    QByteArray bytes;
    {
        QDataStream out(&bytes, QIODevice::WriteOnly);
        out.setVersion(QDataStream::Qt_6_0);
        out.writeRawData(magic, sizeof magic - 1);
        QByteArray keyBytes;
        {
            QDataStream k(&keyBytes, QIODevice::WriteOnly);
            writeKey(k, key);
        }
        out << format << keyBytes << qint32(cached.factors) << qint32(cached.strikes);
        for (const QList<QByteArray> *weight : {&cached.faces.regular, &cached.faces.bold})
            for (const QByteArray &face : *weight)
                out << face;
    }
    // Covers everything before it, magic and key included, and is appended raw, outside the
    // stream, as the reader takes it off.
    const quint64 sum = checksum(bytes.constData(), bytes.size());
    bytes.append(reinterpret_cast<const char *>(&sum), sizeof sum);

    if (!QDir().mkpath(QFileInfo(path).path()))
        return false;
    // QSaveFile puts the new file in place only at commit(): another program starting meanwhile
    // reads the old file or the new one, never half of one, and a failed write leaves the old one.
    QSaveFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size() && file.commit();
}

// Relies on the faces lying factor by factor: with 3 factors of 4 strikes, factor 2 takes the
// first 8 of each 12. The minimum keeps first() within the lists.
RasterFaces firstFactors(const CachedFaces &cached, int factor)
{
    const qsizetype n = qsizetype(std::min(factor, cached.factors)) * cached.strikes;
    return {cached.faces.regular.first(n), cached.faces.bold.first(n)};
}

KeptFaces readKeptFaces(const QString &fontFile, const QString &cachePath)
{
    KeptFaces kept;
    // Taken before the font is read. Should the file be replaced in between, the cache is written
    // under the old stamp and is refused at the next start.
    kept.stamp = statFile(fontFile);
    if (kept.stamp)
        kept.cached = readFaceCache(cachePath, {*kept.stamp, faceMaker()});
    return kept;
}

RasterFaces facesFor(const QString &fontFile, const KeptFaces &kept, const QString &cachePath,
                     int factor)
{
    factor = std::max(1, factor);
    // A cache made for a larger factor serves a smaller one. One made for 2 when 3 is asked for is
    // passed over, and the new faces replace it.
    if (kept.cached && kept.cached->factors >= factor)
        return firstFactors(*kept.cached, factor);
    const std::vector<RasterStrike> strikes = readStrikes(fontFile);
    RasterFaces faces = facesOf(strikes, 1, factor);
    // The result is not looked at: the faces are complete either way, and a failed write only
    // means making them again next time.
    if (kept.stamp && !strikes.empty())
        writeFaceCache(cachePath, {*kept.stamp, faceMaker()}, {factor, int(strikes.size()), faces});
    return faces;
}

} // namespace platform
