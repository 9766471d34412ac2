// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// What the editor knows of its file on disk: the file as it was loaded or last saved, and whether
// another program has written it since.

#include "platform/files/file_identity.h"

#include <QObject>
#include <QString>

#include <optional>
#include <span>

class QWidget;

class FileOnDisk : public QObject {
    Q_OBJECT

public:
    // activated() comes each time window has become the active window, after the event.
    explicit FileOnDisk(QWidget *window);

    // path as it is now, looked at before its bytes are read for the editor: a write after this
    // shows, and one that races the reading is taken for another program's too. nullopt when it
    // cannot be looked at: the reading then says why.
    static std::optional<platform::FileIdentity> identify(const QString &path);
    // What identify() gave for path, once its bytes are in the editor.
    void loaded(const QString &path, const std::optional<platform::FileIdentity> &identity);
    // path as a Save has just written it, with pieces.
    void saved(const QString &path, std::span<const QByteArrayView> pieces);
    // The same, identifyWritten() taken already (off the window's thread).
    void saved(const QString &path, const std::optional<platform::FileIdentity> &identity);

    // Whether another program has changed the bytes of path since it was loaded or saved; its bytes
    // are read when its size is as it was. False for a file other than the one remembered, for a
    // file that is gone or is no regular file (Save has its own word for those), and when nothing
    // is remembered. What it finds counts as seen for changedSinceLastLook().
    bool changedSince(const QString &path);
    // The same, looked at only when the file is not as at the last look (a look at its place, size
    // and times, nothing read): each change is found once.
    bool changedSinceLastLook(const QString &path);

signals:
    void activated();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    QString path_;
    std::optional<platform::FileIdentity> remembered_;
    std::optional<platform::FileStat> lastLook_;
};
