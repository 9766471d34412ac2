// SPDX-License-Identifier: GPL-3.0-or-later
// How long the file classes take on large inputs: the code page on 20 MB, the first line of a
// 1 GiB file, and streaming every line of a 64 MiB file. Prints its figures; judges nothing.

#include "platform/files/codepage.h"
#include "platform/files/text_file.h"

#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>

#include <cstdio>

using namespace platform;

namespace {

void report(const char *what, qint64 ns)
{
    std::printf("%-40s %10.1f ms\n", what, double(ns) / 1e6);
}

// Times decode, encode and the encodable check over one buffer. The round trip is compared after
// the last reading, so the comparison costs no figure.
void codePage()
{
    constexpr qsizetype size = 20 * 1024 * 1024;
    QByteArray bytes(size, Qt::Uninitialized);
    // Steps by 7, and by 8 at each multiple of 251: index 250 gives 214, index 251 gives 222. The
    // first 502 bytes already hold all 256 values, so no part of the code page is left out.
    for (qsizetype i = 0; i < size; ++i)
        bytes[i] = char((i * 7 + i / 251) & 0xFF);
    QElapsedTimer timer;
    timer.start();
    const QString text = decode8bit(bytes);
    report("code page: decode 20 MB", timer.nsecsElapsed());
    timer.restart();
    const QByteArray back = encode8bit(text);
    report("code page: encode 20 MB", timer.nsecsElapsed());
    timer.restart();
    const bool ok = encodable8bit(text);
    report("code page: check 20 MB", timer.nsecsElapsed());
    if (!ok || back != bytes)
        std::printf("code page: round trip differs\n");
}

void firstLine(const QTemporaryDir &dir)
{
    // Sparse: the first line, then a hole of 1 GiB.
    const QString path = dir.filePath(QStringLiteral("huge.txt"));
    {
        // The scope closes the file before the reader opens it. resize sets the total length, so
        // the header lines count towards the 1 GiB.
        QFile f(path);
        if (!f.open(QIODevice::WriteOnly) || f.write("REM header line\r\nsecond\r\n") < 0
            || !f.resize(qint64(1) << 30)) {
            std::printf("first line: cannot make the file\n");
            return;
        }
    }
    QElapsedTimer timer;
    timer.start();
    {
        // Opening and closing the reader fall inside the measured time.
        LineReader r(path);
        r.readLine();
    }
    report("line reader: first line of 1 GiB", timer.nsecsElapsed());
    QFile::remove(path);
}

void streaming(const QTemporaryDir &dir)
{
    const QString path = dir.filePath(QStringLiteral("big.txt"));
    QByteArray block;
    // A line takes at most 21 bytes, so stopping within 64 bytes of 1 MiB keeps the block below
    // it. Whole lines only, so repeating the block splits none; every third ends in a bare LF.
    for (int n = 0; block.size() < (1 << 20) - 64; ++n)
        block += "REM line number " + QByteArray::number(n % 1000) + ((n % 3) ? "\r\n" : "\n");
    {
        QFile f(path);
        if (!f.open(QIODevice::WriteOnly)) {
            std::printf("streaming: cannot make the file\n");
            return;
        }
        // 64 blocks fall just short of 64 MiB, so the loop runs 65 times.
        for (qint64 written = 0; written < (qint64(64) << 20); written += block.size())
            f.write(block);
    }
    QElapsedTimer timer;
    timer.start();
    qint64 lines = 0;
    {
        LineReader r(path);
        while (!r.atEnd()) {
            r.readLine();
            ++lines;
        }
    }
    report("line reader: every line of 64 MiB", timer.nsecsElapsed());
    std::printf("%-40s %10lld\n", "  lines read", static_cast<long long>(lines));
    QFile::remove(path);
}

} // namespace

int main()
{
    // Outlives the benchmarks that use it and removes itself with whatever an early return left
    // inside.
    QTemporaryDir dir;
    if (!dir.isValid()) {
        std::printf("no temporary directory\n");
        return 1;
    }
    codePage();
    firstLine(dir);
    streaming(dir);
    return 0;
}
