// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Text in the system's 8-bit code page: one byte is one character. Windows-1252, with its five
// unassigned bytes (0x81, 0x8D, 0x8F, 0x90, 0x9D) kept as the C1 characters of the same value, so
// every byte 0x00 to 0xFF decodes to a character and encodes back to the same byte.

#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <QStringView>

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

} // namespace platform
