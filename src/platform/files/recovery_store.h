// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Recovery copies: the editor's unsaved text kept on disk, one copy a file, so that a session that
// ends without a Save (a crash, a signal, a power cut) can offer it back. The copies hold the
// user's text: the folder is made for the user alone (0700) and each copy readable by the user
// alone (0600). Each copy is written whole, reaches the disk and only then takes its place.

#include <QByteArray>
#include <QDateTime>
#include <QString>

#include <optional>

namespace platform::recovery {

struct Copy {
    // The file the text belongs to; empty for a new file that has no name yet.
    QString file;
    // When the copy was written.
    QDateTime written;
    // The body as the text box holds it (UTF-8, its line ends as they are) and the description.
    QByteArray body;
    QString description;
};

class Store {
public:
    // folder: where the copies live; made, with its parents, when the first copy is written.
    explicit Store(QString folder);

    const QString &folder() const { return folder_; }

    // The copy's place: the file's path with "%" and "/" spelt %25 and %2F, so that the name maps
    // back to the path; a path too long for one name is spelt as its hash, the path kept inside.
    QString pathFor(const QString &file) const;

    // Writes copy in place of any earlier one for the same file. Throws PlatformError.
    void write(const Copy &copy) const;

    // The copy kept for file; nullopt when there is none, or it cannot be read, or it is not one
    // (a copy of another file under a colliding name, a torn or foreign file).
    std::optional<Copy> read(const QString &file) const;

    // Removes the copy kept for file, if any.
    void remove(const QString &file) const;

private:
    QString folder_;
    // The folder's bytes, made once: every call reaches its files by them.
    QByteArray nativeFolder_;
};

} // namespace platform::recovery
