// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Error numbers and their standard one-line texts, and the one exception type that carries a failure
// from the platform to the command that handles it.

#include <QString>
#include <exception>

namespace platform {

enum ErrorNumber : int {
    ERR_ILLEGAL_FUNCTION_CALL = 5,
    ERR_OUT_OF_MEMORY = 7,
    ERR_BAD_FILE_NAME_OR_NUMBER = 52,
    ERR_FILE_NOT_FOUND = 53,
    ERR_BAD_FILE_MODE = 54,
    ERR_FILE_ALREADY_OPEN = 55,
    ERR_DEVICE_IO = 57,
    ERR_FILE_ALREADY_EXISTS = 58,
    ERR_BAD_RECORD_LENGTH = 59,
    ERR_DISK_FULL = 61,
    ERR_INPUT_PAST_END = 62,
    ERR_BAD_RECORD_NUMBER = 63,
    ERR_BAD_FILE_NAME = 64,
    ERR_TOO_MANY_FILES = 67,
    ERR_DEVICE_UNAVAILABLE = 68,
    ERR_PERMISSION_DENIED = 70,
    ERR_DISK_NOT_READY = 71,
    ERR_PATH_FILE_ACCESS = 75,
    ERR_PATH_NOT_FOUND = 76,
    ERR_PRINTER = 482,
    // Our own, for running batch files in DOSBox.
    ERR_DOS_WINDOW_MISSING = 1001,
    ERR_NOT_A_DOS_NAME = 1002,
};

// The standard text of an error number; numbers without one get the generic text
// "Application-defined or object-defined error" (PlatformError::what() names the number).
QString errorText(int number);

// Maps a failed system call's errno onto an error number. A missing file (ENOENT) is 53, or 76 when
// the thing looked for is a directory.
int errorFromErrno(int err, bool lookingForDirectory = false);

// what() is "error N: text".
class PlatformError : public std::exception {
public:
    explicit PlatformError(int number);
    int number() const noexcept { return number_; }
    QString text() const { return errorText(number_); }
    const char *what() const noexcept override;

private:
    int number_;
    QByteArray what_;
};

[[noreturn]] void raise(int number);
[[noreturn]] void raiseFromErrno(int err, bool lookingForDirectory = false);

} // namespace platform
