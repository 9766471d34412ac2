// SPDX-License-Identifier: GPL-3.0-or-later
#include "loaded_text.h"

#include "platform/files/whole_file.h"

namespace loaded_text {

// Reads a file's bytes whole under the editor's size limit, converting nothing here.
QByteArray readBody8bit(const QString &path)
{
    return platform::readWholeFile(path, largestFile);
}

} // namespace loaded_text
