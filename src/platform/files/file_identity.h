// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// What a file on disk was when it was looked at, so that a later look can tell whether another
// program has written it since: where it stood, its size and times, and a fingerprint of its bytes.
// The times alone miss a write within one tick of a coarse clock or one that put them back; the
// bytes alone would have to be read at every look.

#include <QByteArrayView>
#include <QString>

#include <optional>
#include <span>

namespace platform {

// A look at the file without reading it.
struct FileStat {
    quint64 device = 0;
    quint64 inode = 0;
    qint64 size = 0;
    qint64 modifiedNs = 0;
    qint64 changedNs = 0; // the inode's change time, which no program can set back
    bool operator==(const FileStat &) const = default;
};

// A file's bytes reduced to 64 bits, fed in pieces of any size: the same bytes give the same value
// however they are cut. Within one run of the program only; it is no defence against a program
// that sets out to collide, which could write the file anyway.
class Fingerprint {
public:
    void add(QByteArrayView bytes);
    quint64 value() const;

private:
    static constexpr qsizetype blockSize = 64 * 1024;
    void addBlock(QByteArrayView block);
    QByteArray pending_;
    quint64 state_ = 0x6b657374726f7661ULL;
    qint64 length_ = 0;
};

struct FileIdentity {
    FileStat stat;
    // Of the bytes, when the file was no larger than asked to read; nullopt otherwise.
    std::optional<quint64> fingerprint;
};

// The regular file at path now (a link followed); nullopt when there is none, or something else
// stands there (a FIFO, a folder). Never waits on what it finds.
std::optional<FileStat> statFile(const QString &path);

// The regular file at path, its bytes read through once when it holds at most readUpTo of them;
// nullopt as statFile. The look and the bytes are of the same open file. Throws PlatformError when
// it cannot be read.
std::optional<FileIdentity> identifyFile(const QString &path, qint64 readUpTo);

// The file at path as just written with pieces: looked up on disk, fingerprinted from the pieces.
std::optional<FileIdentity> identifyWritten(const QString &path,
                                            std::span<const QByteArrayView> pieces);

// Whether the regular file at path holds the bytes that remembered was taken of: the same size and
// fingerprint. Read only when the size is the same; false when it cannot be read, or there is no
// regular file there.
bool holdsTheSameBytes(const QString &path, const FileIdentity &remembered);

} // namespace platform
