// SPDX-License-Identifier: GPL-3.0-or-later
// The editor's load and save of a text left unchanged: the body it loads, with the description the
// main window shows for the file, is saved (through the atomic writer) as the very bytes it was
// loaded from, line ends and all; a new description on top takes the file's most common line end.

#include "batch_text/line_ends.h"
#include "batch_text/loaded_text.h"
#include "batch_text/saved_text.h"
#include "batch_text/description_line.h"
#include "platform/files/atomic_write.h"
#include "platform/files/codepage.h"
#include "platform/files/path_codec.h"
#include "scratch.h"

#include <cstdint>
#include <optional>

namespace {

// The line end the file uses most, counted here on its own: CR LF first on a tie, then LF.
QByteArray commonestLineEnd(const QByteArray &file)
{
    qsizetype crLf = 0, lf = 0, cr = 0;
    for (qsizetype i = 0; i < file.size(); ++i) {
        if (file[i] == '\r' && i + 1 < file.size() && file[i + 1] == '\n') {
            ++crLf;
            ++i;
        } else if (file[i] == '\r') {
            ++cr;
        } else if (file[i] == '\n') {
            ++lf;
        }
    }
    return crLf >= lf && crLf >= cr ? "\r\n" : lf >= cr ? "\n" : "\r";
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray file(reinterpret_cast<const char *>(data), qsizetype(size));
    const QByteArray path = fuzz::scratchFile("input");
    fuzz::writeWhole(path, file);
    const QString name = platform::decodePath(path);

    const QByteArray bytes = loaded_text::readBody8bit(name);
    const QString body = platform::decode8bit(bytes);
    // What the main window's description line holds, and so what the editor's box starts with; a
    // file without one leaves the box as a placeholder that Save does not write.
    const std::optional<QString> shown = description_line::readDescription(name);
    fuzz::check(platform::encodable8bit(body), "a loaded body can be saved");
    std::optional<QByteArray> description;
    if (shown && !shown->isEmpty() && *shown != description_line::noDescription) {
        fuzz::check(platform::encodable8bit(*shown), "a shown description can be saved");
        description = platform::encode8bit(*shown);
    }
    fuzz::check(platform::encode8bit(body) == bytes, "a loaded body encodes back to its bytes");
    const saved_text::LineEnding ending{line_ends::commonestIn(bytes),
                                        bytes.isEmpty() || line_ends::endsWithLineEnd(bytes)};
    fuzz::check(ending.lineEnd == commonestLineEnd(file), "the file's own line end");
    const QByteArray saved =
        saved_text::Pieces(bytes, description,
                           description ? saved_text::Placement::IntoDescriptionLine
                                       : saved_text::Placement::BodyAsItStands,
                           ending)
            .joined();
    fuzz::check(saved == file, "load then save is the identity");
    // What an unchanged Save writes: the body as it stands.
    const saved_text::Pieces unchanged(bytes, std::nullopt, saved_text::Placement::BodyAsItStands,
                                       ending);
    fuzz::check(unchanged.joined() == saved, "an unchanged Save writes the same bytes");
    // A new description on top: one line more, ended as the file's lines are, and nothing else.
    const saved_text::Pieces onTop(bytes, QByteArrayView("Fuzzed"),
                                   saved_text::Placement::NewFirstLine, ending);
    const QByteArray expected = "REM Fuzzed" + ending.lineEnd.toByteArray() + file;
    fuzz::check(onTop.joined() == expected, "a new first line changes nothing else");
    fuzz::check(onTop.readBack() == QByteArray("Fuzzed"), "and reads back as the description");
    fuzz::check(saved_text::descriptionLineOf(QStringView(body))
                    == saved_text::descriptionLineOf(QByteArrayView(bytes)),
                "the description line is found alike in the text and in its bytes");

    const QByteArray target = fuzz::scratchFile("saved");
    platform::writeFileAtomically(platform::decodePath(target), saved);
    fuzz::check(fuzz::readWhole(target) == saved, "the atomic writer writes the bytes");
    fuzz::check(loaded_text::readBody8bit(platform::decodePath(target)) == bytes,
                "and they load the same");
    return 0;
}
