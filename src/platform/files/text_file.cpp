// SPDX-License-Identifier: GPL-3.0-or-later
// 64-bit file offsets on every architecture, before any system header.
#ifndef _FILE_OFFSET_BITS
#define _FILE_OFFSET_BITS 64
#endif

#include "text_file.h"

#include "platform/errors.h"
#include "open_file.h"

#include <cerrno>
#include <cstring>
#include <unistd.h>

namespace platform {

LineReader::LineReader(const QString &path)
{
    const auto opened = detail::openForReading(NativePath(path));
    fd_ = opened.fd;
    size_ = opened.size;
}

LineReader::~LineReader()
{
    if (fd_ >= 0)
        ::close(fd_);
}

// Drops the bytes already handed out, keeps the rest at the front of the buffer and appends one
// chunk read from the file. False at the end of the file. Positions counted from pos_ stay valid.
bool LineReader::fill()
{
    if (eof_)
        return false;
    const qsizetype keep = buffer_.size() - pos_;
    if (pos_ > 0) {
        if (keep > 0)
            std::memmove(buffer_.data(), buffer_.constData() + pos_, size_t(keep));
        pos_ = 0;
    }
    buffer_.resize(keep + chunkSize);
    ssize_t n;
    do {
        n = ::read(fd_, buffer_.data() + keep, size_t(chunkSize));
    } while (n < 0 && errno == EINTR);
    if (n < 0) {
        const int err = errno;
        buffer_.resize(keep);
        raiseFromErrno(err);
    }
    buffer_.resize(keep + n);
    if (n == 0) {
        eof_ = true;
        return false;
    }
    return true;
}

bool LineReader::atEnd()
{
    while (pos_ >= buffer_.size()) {
        if (!fill())
            return true;
    }
    return false;
}

QByteArray LineReader::readLine()
{
    if (atEnd())
        raise(ERR_INPUT_PAST_END);

    qsizetype scanned = 0; // bytes after pos_ known to hold no line end
    for (;;) {
        const char *d = buffer_.constData() + pos_;
        const qsizetype avail = buffer_.size() - pos_;
        qsizetype i = scanned;
        while (i < avail && d[i] != '\n' && d[i] != '\r')
            ++i;
        if (i < avail) {
            if (d[i] == '\r' && i + 1 == avail && !eof_) {
                // The LF of a CR LF may open the next chunk: read it before deciding.
                scanned = i;
                fill();
                continue;
            }
            QByteArray line(d, i);
            qsizetype next = i + 1;
            if (d[i] == '\r' && next < avail && d[next] == '\n')
                ++next;
            pos_ += next;
            return line;
        }
        scanned = avail;
        if (!fill()) {
            // The last line has no line end.
            QByteArray line(buffer_.constData() + pos_, buffer_.size() - pos_);
            pos_ = buffer_.size();
            return line;
        }
    }
}

QByteArray LineReader::lineStart(qsizetype n)
{
    if (atEnd())
        raise(ERR_INPUT_PAST_END);
    for (;;) {
        const char *d = buffer_.constData() + pos_;
        const qsizetype avail = buffer_.size() - pos_;
        const qsizetype limit = qMin(avail, n);
        qsizetype i = 0;
        while (i < limit && d[i] != '\n' && d[i] != '\r')
            ++i;
        if (i < limit || avail >= n)
            return QByteArray(d, i);
        if (!fill()) // the last line, shorter than n, without a line end
            return QByteArray(buffer_.constData() + pos_, buffer_.size() - pos_);
    }
}

namespace {

// The first CR or LF in the n bytes at d, or nullptr.
const char *firstLineEnd(const char *d, qsizetype n)
{
    const auto *lf = static_cast<const char *>(std::memchr(d, '\n', size_t(n)));
    const auto *cr = static_cast<const char *>(std::memchr(d, '\r', size_t(lf ? lf - d : n)));
    return cr ? cr : lf;
}

} // namespace

void LineReader::skipLine()
{
    if (atEnd())
        raise(ERR_INPUT_PAST_END);
    for (;;) {
        const char *d = buffer_.constData() + pos_;
        const qsizetype avail = buffer_.size() - pos_;
        if (const char *end = firstLineEnd(d, avail)) {
            qsizetype next = end - d + 1;
            if (*end == '\r' && next == avail && !eof_) {
                // The LF of a CR LF may open the next chunk.
                pos_ = buffer_.size();
                if (fill() && buffer_.at(pos_) == '\n')
                    ++pos_;
                return;
            }
            if (*end == '\r' && next < avail && d[next] == '\n')
                ++next;
            pos_ += next;
            return;
        }
        pos_ = buffer_.size();
        if (!fill()) // the last line has no line end
            return;
    }
}

} // namespace platform
