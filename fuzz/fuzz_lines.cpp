// SPDX-License-Identifier: GPL-3.0-or-later
// The line reader and the description finder on a file of any bytes. A hash of the input chooses
// whether a first line of nearly one chunk pushes it against the reader's chunk boundary, so CR LF
// pairs and marks split across two reads are tried too, and how each line is taken.

#include "batch_text/description_line.h"
#include "platform/errors.h"
#include "platform/files/codepage.h"
#include "platform/files/path_codec.h"
#include "platform/files/text_file.h"
#include "scratch.h"

#include <cstdint>
#include <optional>
#include <vector>

namespace {

// The lines as the reader's contract states them: ends at CR LF, LF or a lone CR.
std::vector<QByteArray> expectedLines(const QByteArray &file)
{
    std::vector<QByteArray> lines;
    const qsizetype n = file.size();
    qsizetype start = 0;
    while (start < n) {
        // Qt's own search, not instrumented: the pad line is long.
        const qsizetype lf = file.indexOf('\n', start), cr = file.indexOf('\r', start);
        const qsizetype end = lf < 0 ? cr : cr < 0 ? lf : qMin(lf, cr);
        if (end < 0) {
            lines.push_back(file.mid(start));
            break;
        }
        lines.push_back(file.mid(start, end - start));
        start = end + ((file[end] == '\r' && end + 1 < n && file[end + 1] == '\n') ? 2 : 1);
    }
    return lines;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    uint32_t hash = 2166136261u; // FNV-1a
    for (size_t i = 0; i < size; ++i)
        hash = (hash ^ data[i]) * 16777619u;
    const uint8_t shift = uint8_t(hash), pattern = uint8_t(hash >> 8);
    QByteArray file;
    if ((shift & 0xe0) == 0xe0) {
        // One input in eight starts (shift & 0x1f) bytes before the end of the first chunk: after
        // a line of its own, or as the end of a line that began with the file.
        const qsizetype pad = platform::LineReader::chunkSize - (shift & 0x1f);
        file = QByteArray(pad, 'x');
        if (shift & 0x10)
            file[pad - 1] = '\n';
    }
    file.append(reinterpret_cast<const char *>(data), qsizetype(size));
    const QByteArray path = fuzz::scratchFile("input");
    fuzz::writeWhole(path, file);
    const QString name = platform::decodePath(path);
    const std::vector<QByteArray> lines = expectedLines(file);

    {
        platform::LineReader reader(name);
        fuzz::check(reader.size() == file.size(), "size is the file's");
        for (const QByteArray &line : lines) {
            fuzz::check(!reader.atEnd(), "a line is left");
            fuzz::check(reader.readLine() == line, "readLine gives the line");
        }
        fuzz::check(reader.atEnd(), "at the end after the last line");
    }
    {
        // Each line looked at, then skipped or read, as the pattern's bits say.
        platform::LineReader reader(name);
        size_t k = 0;
        for (const QByteArray &line : lines) {
            fuzz::check(!reader.atEnd(), "a line is left");
            const qsizetype n = qsizetype((pattern >> 4) + (k & 3));
            fuzz::check(reader.lineStart(n) == line.left(n), "lineStart gives the line's start");
            if ((pattern >> (k++ % 4)) & 1)
                reader.skipLine();
            else
                fuzz::check(reader.readLine() == line, "readLine after lineStart gives the line");
        }
        fuzz::check(reader.atEnd(), "at the end after skipping");
        bool threw = false;
        try {
            reader.readLine();
        } catch (const platform::PlatformError &e) {
            threw = e.number() == platform::ERR_INPUT_PAST_END;
        }
        fuzz::check(threw, "reading past the end fails with 62");
    }

    std::optional<QString> expected;
    for (const QByteArray &line : lines) {
        // A REM command: the mark, then a delimiter or the line's end.
        const QByteArray mark = line.left(3);
        const bool delimited =
            line.size() == 3 || (line.size() > 3 && QByteArrayView(" \t,;=").contains(line[3]));
        if ((mark == "REM" || mark == "Rem" || mark == "rem") && delimited) {
            expected = platform::decode8bit(line.mid(4, description_line::maxDescriptionLength));
            fuzz::check(description_line::descriptionIn(line) == line.mid(4), "descriptionIn");
            break;
        }
        fuzz::check(!description_line::descriptionIn(line), "no description in other lines");
    }
    fuzz::check(description_line::readDescription(name) == expected,
                "the description is that of the first description line");
    fuzz::check(fuzz::readWhole(path) == file, "reading leaves the file as it was");
    return 0;
}
