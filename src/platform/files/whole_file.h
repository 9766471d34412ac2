// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Reading a whole file as it is, every byte kept, its line ends included.

#include <QByteArray>
#include <QString>

namespace platform {

// The bytes of the regular file at path. Throws PlatformError as the line reader does when it
// cannot be opened or read, and 7 (out of memory) when it holds more than largest bytes, before a
// byte of it is read when its size says so.
QByteArray readWholeFile(const QString &path, qint64 largest);

} // namespace platform
