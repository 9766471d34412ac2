// SPDX-License-Identifier: GPL-3.0-or-later
#include "shared_routines.h"

#include "platform/files/path_codec.h"
#include "platform/platform.h"

#include <QByteArray>
#include <QFile>

namespace {

// Turns a failure into a message box with advice, finds the Windows directory and asks for a
// reboot or restart. Every request to the system goes through platform::current(), so the same
// routines run on whichever platform that returns. The advice comes from a small table searched by
// error number.
struct Advice {
    int errorNumber;
    const char *text;
};

// clang-format off
constexpr Advice adviceTable[] = {
    {platform::ERR_PATH_NOT_FOUND, "The path is invalid.  Check the path then try again."},
    {platform::ERR_FILE_NOT_FOUND, "File not found. Locate the file then try again."},
};
// clang-format on
constexpr const char *otherAdvice = "Program will continue without Performing the procedure.";

QString adviceFor(int number)
{
    for (const Advice &a : adviceTable) {
        if (a.errorNumber == number)
            return QString::fromLatin1(a.text);
    }
    // A number outside the table still gets advice, so the message never lacks its second line.
    return QString::fromLatin1(otherAdvice);
}

// Room for any path the system accepts, so that only a directory that cannot be had fails.
constexpr uint16_t windowsDirBufferSize = platform::MAX_PATH_LENGTH;

} // namespace

void ReportError(const platform::PlatformError &currentError)
{
    const QString lineBreak = QStringLiteral("\r\n");
    platform::current().MsgBox(currentError.text() + lineBreak + adviceFor(currentError.number()),
                               platform::MB_OK);
}

QString GetWindowsDir()
{
    // Filled with zeros, so a text shorter than the reported length still ends at a 0 byte.
    QByteArray buffer(windowsDirBufferSize, '\0');
    const uint16_t n = platform::current().GetWindowsDirectory(buffer.data(), windowsDirBufferSize);
    // A length past the buffer keeps the whole buffer; the path itself ends at its 0 byte.
    QByteArray kept = buffer.left(qMin<int>(n, windowsDirBufferSize));
    // Without a 0 byte all of kept stays. For "/etc" with its 0 byte and n = 5, five bytes are
    // kept and cut to four, and "/etc/" is returned.
    kept.truncate(kept.indexOf('\0') < 0 ? kept.size() : kept.indexOf('\0'));
    const QString dir = platform::decodePath(kept);
    // Callers can append a file name directly; an empty path becomes "/".
    return dir.endsWith(QLatin1Char('/')) ? dir : dir + QLatin1Char('/');
}

bool RebootPC(const SessionMayEnd &mayEnd)
{
    if (platform::current().MsgBox(QStringLiteral("REBOOT PC?"), platform::MB_OKCANCEL, QString())
        == platform::IDCANCEL)
        return false;
    // After the question: nothing is asked about what would be lost by a reboot the user cancels.
    if (mayEnd && !mayEnd())
        return false;
    return platform::current().ExitWindows(platform::EW_REBOOTSYSTEM, 0) != 0;
}

bool RestartWindows(const SessionMayEnd &mayEnd)
{
    if (mayEnd && !mayEnd())
        return false;
    return platform::current().ExitWindows(platform::EW_RESTARTWINDOWS, 0) != 0;
}
