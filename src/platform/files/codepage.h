// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Text in the system's 8-bit code page: one byte is one character. Windows-1252, with its five
// unassigned bytes (0x81, 0x8D, 0x8F, 0x90, 0x9D) kept as the C1 characters of the same value, so
// every byte 0x00 to 0xFF decodes to a character and encodes back to the same byte.

#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <QStringView>

#include <optional>

namespace platform {

QString decode8bit(QByteArrayView bytes);

// Characters outside the code page become '?'.
QByteArray encode8bit(QStringView text);

// True when every character of text has a byte in the code page.
bool encodable8bit(QStringView text);

// The bytes of a text in the code page.
class Bytes8bit {
public:
    explicit Bytes8bit(QByteArray bytes) : raw_(std::move(bytes)) { }

    QByteArrayView bytes() const { return raw_; }

private:
    QByteArray raw_;
};

// True when every byte is ASCII: text that is the same bytes in the code page and in UTF-8.
bool isAscii(QByteArrayView bytes);

// The same text as UTF-8, for widgets that hold UTF-8: decode8bit(bytes).toUtf8() in one pass, and
// text that is all ASCII comes back shared, not copied.
QByteArray utf8From8bit(const QByteArray &bytes);

// The bytes of UTF-8 text in the code page; nullopt when a character has none, or at a byte that
// is no UTF-8.
std::optional<QByteArray> utf8To8bit(QByteArrayView utf8);

} // namespace platform
