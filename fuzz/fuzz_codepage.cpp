// SPDX-License-Identifier: GPL-3.0-or-later
// The 8-bit codec: every byte string decodes to text that encodes back to the very bytes, and text
// that the code page can hold survives the way back.

#include "platform/files/codepage.h"
#include "scratch.h"

#include <cstdint>
#include <cstring>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArrayView bytes(reinterpret_cast<const char *>(data), qsizetype(size));
    const QString text = platform::decode8bit(bytes);
    fuzz::check(text.size() == bytes.size(), "one character a byte");
    fuzz::check(platform::encodable8bit(text), "decoded text is encodable");
    fuzz::check(platform::encode8bit(text) == bytes, "decode then encode is the identity");
    const QByteArray utf8 = platform::utf8From8bit(bytes.toByteArray());
    fuzz::check(utf8 == text.toUtf8(), "UTF-8 of the same characters");
    fuzz::check(platform::utf8To8bit(utf8) == bytes.toByteArray(), "and back to the very bytes");

    // The bytes taken as UTF-8 of any kind: what comes back is what Qt reads there.
    if (const std::optional<QByteArray> back = platform::utf8To8bit(bytes))
        fuzz::check(platform::decode8bit(*back) == QString::fromUtf8(bytes),
                    "UTF-8 read as Qt reads it");

    // The same bytes taken as UTF-16 text of any kind.
    QString any(qsizetype(size / 2), Qt::Uninitialized);
    if (size >= 2)
        std::memcpy(any.data(), data, (size / 2) * 2);
    const QByteArray encoded = platform::encode8bit(any);
    fuzz::check(encoded.size() <= any.size(), "never more bytes than characters");
    if (platform::encodable8bit(any))
        fuzz::check(platform::decode8bit(encoded) == any, "encodable text comes back");
    else
        fuzz::check(encoded.contains('?'), "what has no byte is shown as '?'");
    return 0;
}
