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

// Appends the bytes of text to out, each character of asCrLf (none of them ASCII) written as CR LF,
// and returns true; when a character has no byte, leaves out as it was and returns false. Reserve
// room in out first to grow it in place.
bool appendEncoded8bit(QByteArray &out, QStringView text, QStringView asCrLf = {});

// Bytes encoded over the storage of the text they came from, which they keep: a text of many
// megabytes needs no second buffer.
class Bytes8bit {
public:
    // Bytes that are in the code page already, kept as they are.
    explicit Bytes8bit(QByteArray bytes) : raw_(std::move(bytes)), size_(raw_.size()) {}

    QByteArrayView bytes() const
    {
        if (!raw_.isNull())
            return raw_;
        return {reinterpret_cast<const char *>(storage_.constData()), size_};
    }

private:
    friend std::optional<Bytes8bit> encodeInPlace8bit(QString text, QStringView asCrLf);
    Bytes8bit(QString storage, qsizetype size) : storage_(std::move(storage)), size_(size) {}

    QString storage_;
    QByteArray raw_;
    qsizetype size_;
};

// What appendEncoded8bit would append of text to an empty array, written over text's own storage;
// nullopt when a character has no byte.
std::optional<Bytes8bit> encodeInPlace8bit(QString text, QStringView asCrLf = {});

// True when every byte is ASCII: text that is the same bytes in the code page and in UTF-8.
bool isAscii(QByteArrayView bytes);

// The same text as UTF-8, for widgets that hold UTF-8: decode8bit(bytes).toUtf8() in one pass, and
// text that is all ASCII comes back shared, not copied.
QByteArray utf8From8bit(const QByteArray &bytes);

// The bytes of UTF-8 text in the code page; nullopt when a character has none, or at a byte that
// is no UTF-8.
std::optional<QByteArray> utf8To8bit(QByteArrayView utf8);

} // namespace platform
