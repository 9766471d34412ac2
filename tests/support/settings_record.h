// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The settings file's one record, as the tests write it.

#include <QByteArray>

// The record naming directory: its length in two bytes, low byte first, then its bytes, padded with
// NULs to the record's 128 bytes; unpadded, the length and the bytes alone.
inline QByteArray settingsRecord(const QByteArray &directory, bool padded = true)
{
    QByteArray record;
    record.append(char(directory.size() & 0xFF))
        .append(char(directory.size() >> 8))
        .append(directory);
    if (padded && record.size() < 128)
        record.append(QByteArray(128 - record.size(), '\0'));
    return record;
}
