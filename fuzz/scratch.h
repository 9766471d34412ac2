// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// A private folder for the targets that read files: one file in it, rewritten for every input.

#include <QByteArray>
#include <QString>

#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <unistd.h>

namespace fuzz {

// The folder, made once under TMPDIR (or /tmp) and removed at exit. Kept in a plain buffer: the
// exit handler runs after static objects are gone.
inline const char *scratchFolder()
{
    static char folder[4096];
    if (!folder[0]) {
        const char *base = std::getenv("TMPDIR");
        std::snprintf(folder, sizeof folder, "%s/kestrova-fuzz-XXXXXX",
                      base && *base ? base : "/tmp");
        if (!::mkdtemp(folder))
            std::abort();
        std::atexit([] {
            char file[sizeof folder + 16];
            for (const char *name : {"input", "copy", "saved"}) {
                std::snprintf(file, sizeof file, "%s/%s", folder, name);
                ::unlink(file);
            }
            ::rmdir(folder);
        });
    }
    return folder;
}

inline QByteArray scratchFile(const char *name)
{
    return QByteArray(scratchFolder()) + '/' + name;
}

// Makes the file hold exactly bytes.
inline void writeWhole(const QByteArray &path, const QByteArray &bytes)
{
    const int fd = ::open(path.constData(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    if (fd < 0)
        std::abort();
    for (qsizetype done = 0; done < bytes.size();) {
        const ssize_t n = ::write(fd, bytes.constData() + done, size_t(bytes.size() - done));
        if (n <= 0)
            std::abort();
        done += n;
    }
    ::close(fd);
}

inline QByteArray readWhole(const QByteArray &path)
{
    QByteArray out;
    const int fd = ::open(path.constData(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return out;
    char buffer[65536];
    ssize_t n;
    while ((n = ::read(fd, buffer, sizeof buffer)) > 0)
        out.append(buffer, n);
    ::close(fd);
    return out;
}

// Stops the run with a message that says which property broke.
[[noreturn]] inline void fail(const char *what)
{
    std::fprintf(stderr, "property broken: %s\n", what);
    std::abort();
}

inline void check(bool ok, const char *what)
{
    if (!ok)
        fail(what);
}

} // namespace fuzz
