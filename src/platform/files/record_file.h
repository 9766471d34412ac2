// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// A file of fixed-length records, opened for reading and writing (created empty when missing) and
// closed when the object goes away. Every failure throws PlatformError; anything but a regular file
// in its place fails with 75 and is never read or written.

#include <QByteArray>
#include <QString>

namespace platform {

class RecordFile {
public:
    enum class Access {
        ReadWrite,
        // Read-only where the file may be read but not written (an immutable or read-only file,
        // a read-only file system): reading it still works, and every write fails.
        ReadWriteOrRead,
    };
    RecordFile(const QString &path, int recordLength, Access access = Access::ReadWrite);
    ~RecordFile();
    RecordFile(const RecordFile &) = delete;
    RecordFile &operator=(const RecordFile &) = delete;

    qint64 size() const;
    int recordLength() const { return recordLength_; }

    // Bytes of record n (counted from 1); shorter, or empty, where the file ends within or before it.
    QByteArray readRecord(int n) const;

    // Writes bytes at the start of record n; more bytes than a record holds fail with 59.
    void writeRecord(int n, const QByteArray &bytes);

    // Closes the file, reporting a failed close (a full disk shows here on some file systems).
    void close();

private:
    int fd_ = -1;
    int recordLength_;
};

} // namespace platform
