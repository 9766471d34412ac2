// SPDX-License-Identifier: GPL-3.0-or-later
#include "errors.h"

#include <cerrno>

namespace platform {

namespace {

// Turns failures into numbered errors with a one-line text. A switch maps a system call's errno
// onto a number, the number is thrown inside a PlatformError, and the exception looks its text up
// in a constant table while it is being built. No state changes between calls, so the functions
// can be called in any order.
struct ErrorEntry {
    int number;
    const char *text;
};

// The one table of error numbers and their texts.
// clang-format off
constexpr ErrorEntry errorTable[] = {
    {ERR_ILLEGAL_FUNCTION_CALL, "Illegal function call"},
    {ERR_OUT_OF_MEMORY, "Out of memory"},
    {ERR_BAD_FILE_NAME_OR_NUMBER, "Bad file name or number"},
    {ERR_FILE_NOT_FOUND, "File not found"},
    {ERR_BAD_FILE_MODE, "Bad file mode"},
    {ERR_FILE_ALREADY_OPEN, "File already open"},
    {ERR_DEVICE_IO, "Device I/O error"},
    {ERR_FILE_ALREADY_EXISTS, "File already exists"},
    {ERR_BAD_RECORD_LENGTH, "Bad record length"},
    {ERR_DISK_FULL, "Disk full"},
    {ERR_INPUT_PAST_END, "Input past end of file"},
    {ERR_BAD_RECORD_NUMBER, "Bad record number"},
    {ERR_BAD_FILE_NAME, "Bad file name"},
    {ERR_TOO_MANY_FILES, "Too many files"},
    {ERR_DEVICE_UNAVAILABLE, "Device unavailable"},
    {ERR_PERMISSION_DENIED, "Permission denied"},
    {ERR_DISK_NOT_READY, "Disk not ready"},
    {ERR_PATH_FILE_ACCESS, "Path/File access error"},
    {ERR_PATH_NOT_FOUND, "Path not found"},
    {ERR_PRINTER, "Printer error"},
    {ERR_DOS_WINDOW_MISSING, "No DOS window: install the package \"dosbox\" to run batch files"},
    {ERR_NOT_A_DOS_NAME, "Not a DOS file name: DOS runs names of up to 8 letters, digits or "
                         "! # $ & ' ( ) - @ ^ _ ` { } ~ before .BAT, unique in any letter case, in "
                         "folders without \" or %"},
};
// clang-format on

constexpr const char *unknownErrorText = "Application-defined or object-defined error";

} // namespace

QString errorText(int number)
{
    for (const ErrorEntry &e : errorTable) {
        if (e.number == number)
            return QString::fromLatin1(e.text);
    }
    // Reached for a number with no table entry, so the caller gets a text even for 0 or a negative
    // number.
    return QString::fromLatin1(unknownErrorText);
}

int errorFromErrno(int err, bool lookingForDirectory)
{
    switch (err) {
    case ENOENT:
        return lookingForDirectory ? ERR_PATH_NOT_FOUND : ERR_FILE_NOT_FOUND;
    // Part of the path is no folder, so the answer is 76 whatever was looked for.
    case ENOTDIR:
        return ERR_PATH_NOT_FOUND;
    // replaceFile writes in place when making its temporary file fails with 70, so moving a case
    // out of this group can change how a file is saved.
    case EACCES:
    case EPERM:
    case EROFS:
        return ERR_PERMISSION_DENIED;
    case ENOSPC:
#ifdef EDQUOT
    case EDQUOT:
#endif
        return ERR_DISK_FULL;
    case EIO:
        return ERR_DEVICE_IO;
    case EMFILE:
    case ENFILE:
        return ERR_TOO_MANY_FILES;
    case ENAMETOOLONG:
        return ERR_BAD_FILE_NAME;
    // TemporaryFile tries another name on 58 and gives up on other numbers.
    case EEXIST:
        return ERR_FILE_ALREADY_EXISTS;
    case EISDIR:
    case EBUSY:
#ifdef ETXTBSY
    case ETXTBSY:
#endif
        return ERR_PATH_FILE_ACCESS;
    case ENODEV:
    case ENXIO:
        return ERR_DEVICE_UNAVAILABLE;
#ifdef ENOMEDIUM
    case ENOMEDIUM:
        return ERR_DISK_NOT_READY;
#endif
    case EINVAL:
        return ERR_ILLEGAL_FUNCTION_CALL;
    case ENOMEM:
        return ERR_OUT_OF_MEMORY;
    // Takes every errno not listed, 0 included.
    default:
        return ERR_PATH_FILE_ACCESS;
    }
}

// The text goes in last because it may hold a '%' itself, as that of 1002 does. 53 gives "error
// 53: File not found".
PlatformError::PlatformError(int number)
    : number_(number),
      what_(QStringLiteral("error %1: %2").arg(number).arg(errorText(number)).toUtf8())
{ }

const char *PlatformError::what() const noexcept
{
    // Built by the constructor, so nothing is allocated here; the pointer lasts as long as the
    // exception does.
    return what_.constData();
}

void raise(int number)
{
    throw PlatformError(number);
}

void raiseFromErrno(int err, bool lookingForDirectory)
{
    throw PlatformError(errorFromErrno(err, lookingForDirectory));
}

} // namespace platform
