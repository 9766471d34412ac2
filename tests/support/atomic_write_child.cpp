// SPDX-License-Identifier: GPL-3.0-or-later
// Writes one large file through the atomic writer, so that a test can kill it halfway:
//     atomic_write_child PATH SIZE BYTE
// Exits 0 when written, otherwise with the error number (mod 256).

#include "platform/errors.h"
#include "platform/files/atomic_write.h"
#include "platform/files/path_codec.h"

#include <QByteArray>

int main(int argc, char **argv)
{
    if (argc != 4)
        return 2;
    const QByteArray bytes(QByteArray(argv[2]).toLongLong(), argv[3][0]);
    try {
        platform::writeFileAtomically(platform::decodePath(QByteArray(argv[1])), bytes);
    } catch (const platform::PlatformError &e) {
        return e.number() & 0xFF;
    }
    return 0;
}
