// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// A path in the form the file system takes it: its bytes, checked. A path crosses into the files
// room as text once, at the entry point it is given to, and is passed on in this form: nothing
// inside decodes it and encodes it again.

#include "path_codec.h"
#include "platform/errors.h"

#include <QByteArray>
#include <QString>

#include <utility>

namespace platform {

class NativePath {
public:
    // The bytes of path (see path_codec.h). An empty path, one holding a NUL, or one with a
    // character no byte stands for is a bad file name: throws PlatformError 64.
    explicit NativePath(const QString &path)
    {
        bool ok = false;
        bytes_ = encodePath(path, &ok);
        if (!ok)
            raise(ERR_BAD_FILE_NAME);
        check();
    }

    // Bytes as the file system gave them, or made of such bytes; throws as above.
    static NativePath fromBytes(QByteArray bytes)
    {
        NativePath path;
        path.bytes_ = std::move(bytes);
        path.check();
        return path;
    }

    const QByteArray &bytes() const { return bytes_; }
    const char *constData() const { return bytes_.constData(); }

    // The folder that holds the path: "." for a bare name, "/" for a name in the root.
    NativePath folder() const
    {
        const qsizetype slash = bytes_.lastIndexOf('/');
        return fromBytes(slash < 0    ? QByteArray(".")
                         : slash == 0 ? QByteArray("/")
                                      : bytes_.left(slash));
    }

    // The last step of the path, after its last '/' (empty for a path that ends in one).
    QByteArray name() const { return bytes_.mid(bytes_.lastIndexOf('/') + 1); }

private:
    NativePath() = default;
    void check() const
    {
        if (bytes_.isEmpty() || bytes_.contains('\0'))
            raise(ERR_BAD_FILE_NAME);
    }
    QByteArray bytes_;
};

} // namespace platform
