// SPDX-License-Identifier: GPL-3.0-or-later
// The path codec: every byte string decodes to a name that encodes back to the very bytes; any text
// at all encodes without a fault and shows without a lone surrogate.

#include "platform/files/path_codec.h"
#include "scratch.h"

#include <QStringDecoder>

#include <cstdint>
#include <cstring>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArrayView bytes(reinterpret_cast<const char *>(data), qsizetype(size));
    const QString name = platform::decodePath(bytes);
    bool ok = false;
    fuzz::check(platform::encodePath(name, &ok) == bytes,
                "decodePath then encodePath is the identity");
    fuzz::check(ok, "a decoded name encodes cleanly");
    fuzz::check(name.size() <= bytes.size(), "never more units than bytes");
    if (QByteArrayView(bytes).isValidUtf8()) {
        // Keeping a leading byte-order mark, which is part of a name like any other character.
        QStringDecoder utf8(QStringConverter::Utf8, QStringConverter::Flag::ConvertInitialBom);
        fuzz::check(name == QString(utf8(bytes)), "valid UTF-8 decodes as UTF-8 does");
    }

    // The same bytes taken as UTF-16 text of any kind, as a person might type it.
    QString any(qsizetype(size / 2), Qt::Uninitialized);
    if (size >= 2)
        std::memcpy(any.data(), data, (size / 2) * 2);
    bool clean = false;
    const QByteArray encoded = platform::encodePath(any, &clean);
    fuzz::check(clean || !any.isValidUtf16(), "proper text encodes cleanly");
    if (any.isValidUtf16())
        fuzz::check(platform::decodePath(encoded) == any, "proper text comes back");
    const QString shown = platform::displayPath(any);
    fuzz::check(shown.size() == any.size(), "shown as long as it is");
    fuzz::check(shown.isValidUtf16(), "shown without a lone surrogate");
    return 0;
}
