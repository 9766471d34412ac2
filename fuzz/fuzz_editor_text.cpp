// SPDX-License-Identifier: GPL-3.0-or-later
// The editor's load and save of a text left unchanged: the body it loads, with the description the
// main window shows for the file, is saved (through the atomic writer) as the very bytes it was
// loaded from, but for line ends, which become CR LF, and a last line that gains one.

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

// The file with every line end made CR LF and one after the last line.
QByteArray withDosLineEnds(const QByteArray &file)
{
    QByteArray out;
    const qsizetype n = file.size();
    for (qsizetype i = 0; i < n; ++i) {
        if (file[i] == '\r' || file[i] == '\n') {
            if (file[i] == '\r' && i + 1 < n && file[i + 1] == '\n')
                ++i;
            out += "\r\n";
        } else {
            out += file[i];
        }
    }
    if (!out.isEmpty() && !out.endsWith("\r\n"))
        out += "\r\n";
    return out;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray file(reinterpret_cast<const char *>(data), qsizetype(size));
    const QByteArray path = fuzz::scratchFile("input");
    fuzz::writeWhole(path, file);
    const QString name = platform::decodePath(path);

    const QByteArray bytes = loaded_text::ReadBody8bit(name);
    const QString body = platform::decode8bit(bytes);
    // What the main window's description line holds, and so what the editor's box starts with; a
    // file without one leaves the box as a placeholder that Save does not write.
    const std::optional<QString> shown = description_line::ReadDescription(name);
    fuzz::check(platform::encodable8bit(body), "a loaded body can be saved");
    std::optional<QByteArray> description;
    if (shown && !shown->isEmpty() && *shown != description_line::noDescription) {
        fuzz::check(platform::encodable8bit(*shown), "a shown description can be saved");
        description = platform::encode8bit(*shown);
    }
    fuzz::check(platform::encode8bit(body) == bytes, "a loaded body encodes back to its bytes");
    const QByteArray saved =
        saved_text::Pieces(bytes, description,
                           description ? saved_text::Placement::IntoDescriptionLine : saved_text::Placement::BodyAsItStands)
            .joined();
    fuzz::check(saved == withDosLineEnds(file), "load then save is the identity but for line ends");
    // What an unchanged Save writes: the body as it stands.
    const saved_text::Pieces unchanged(bytes, std::nullopt, saved_text::Placement::BodyAsItStands);
    fuzz::check(unchanged.joined() == saved, "an unchanged Save writes the same bytes");
    fuzz::check(saved_text::descriptionLineOf(QStringView(body)) == saved_text::descriptionLineOf(QByteArrayView(bytes)),
                "the description line is found alike in the text and in its bytes");

    const QByteArray target = fuzz::scratchFile("saved");
    platform::writeFileAtomically(platform::decodePath(target), saved);
    fuzz::check(fuzz::readWhole(target) == saved, "the atomic writer writes the bytes");
    fuzz::check(loaded_text::ReadBody8bit(platform::decodePath(target)) == bytes, "and they load the same");
    return 0;
}
