// SPDX-License-Identifier: GPL-3.0-or-later
#include "loaded_text.h"

#include "platform/errors.h"
#include "platform/files/text_file.h"

namespace loaded_text {

QByteArray ReadBody8bit(const QString &path)
{
    platform::LineReader reader(path);
    if (reader.size() > largestFile)
        platform::raise(platform::ERR_OUT_OF_MEMORY);
    QByteArray body;
    body.reserve(reader.size() + reader.size() / 16 + 2);
    while (!reader.atEnd()) {
        body += reader.readLine();
        body += "\r\n";
        // Every line end becomes CR LF, so the body is at most twice the file; more means it grew.
        if (body.size() > 2 * largestFile + 2)
            platform::raise(platform::ERR_OUT_OF_MEMORY);
    }
    return body;
}

} // namespace loaded_text
