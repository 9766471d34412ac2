// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Reading a text file line by line. A line ends at CR LF, LF or a lone CR; the line end is not part of
// the line. The file stays open only as long as the reader lives.

#include <QByteArray>
#include <QString>

namespace platform {

class LineReader {
public:
    // Opens path for reading; throws PlatformError (53 for a missing file, 76 for a missing directory
    // on the way, 70 for no permission, 75 for anything but a regular file, ...).
    explicit LineReader(const QString &path);
    ~LineReader();
    LineReader(const LineReader &) = delete;
    LineReader &operator=(const LineReader &) = delete;

    // True when no further line can be read. An empty file is at its end at once; a last line
    // without a line end is still a line.
    bool atEnd();

    // The next line's bytes without its line end; throws PlatformError on a read error, and 62 when
    // called at the end.
    QByteArray readLine();

    // The file's size in bytes when it was opened.
    qint64 size() const { return size_; }

    // Up to n bytes from the start of the next line, without moving on; throws as readLine().
    QByteArray lineStart(qsizetype n);

    // Moves past the next line without keeping any of it, so a line of any length costs one chunk;
    // throws as readLine().
    void skipLine();

    // The file is read this many bytes at a time; only one chunk (and the line being read) is held.
    static constexpr qsizetype chunkSize = 64 * 1024;

private:
    bool fill();
    int fd_ = -1;
    QByteArray buffer_;
    qsizetype pos_ = 0;
    bool eof_ = false;
    qint64 size_ = 0;
};

} // namespace platform
