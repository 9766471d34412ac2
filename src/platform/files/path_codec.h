// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// File names as the file system spells them. A Linux path is bytes, not text: valid UTF-8 decodes as
// usual, and each byte of a sequence that is not valid UTF-8 becomes the lone surrogate U+DC80..U+DCFF
// of that byte, which encodes back to the very byte. Valid UTF-8 never encodes a lone surrogate, so
// no name can decode to one by another way: every byte string comes back unchanged.

#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <QStringView>

namespace platform {

QString decodePath(QByteArrayView bytes);

// The bytes of a path decoded by decodePath. A lone surrogate that is not one of the escaped bytes
// (text typed by a person may hold one) has no byte: it becomes U+FFFD's bytes and *ok is set false.
QByteArray encodePath(QStringView path, bool *ok = nullptr);

// The path as a person is shown it: each lone surrogate (an escaped byte) as U+FFFD. The result is
// for showing only; keep the path itself to reach the file.
QString displayPath(QStringView path);

} // namespace platform
