// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The editor's recovery copy: while it holds unsaved text, that text is kept on disk within two
// seconds of a change (written off the window's thread), at once when the program is told to end
// or the machine shuts down, and offered back the next time the same file is opened.

#include "platform/files/background.h"
#include "platform/files/recovery_store.h"

#include <QObject>
#include <QTimer>

#include <atomic>
#include <functional>
#include <optional>

class QLineEdit;

namespace platform {
class TextBox;
}

class RecoveryCopy : public QObject {
    Q_OBJECT

public:
    // The editor's two boxes; file: the file the text belongs to now (empty: a new file with no name
    // yet); unsaved: whether the editor holds text a close would lose.
    RecoveryCopy(platform::TextBox *body, QLineEdit *description, std::function<QString()> file,
                 std::function<bool()> unsaved, QObject *parent);
    ~RecoveryCopy() override;

    // The longest a change waits before it is written.
    static constexpr int delayMs = 1000;

    // The file has been loaded into the boxes: from now on their changes are followed. First asks
    // whether to recover the copy kept for the file, when there is one newer than the file's last
    // change: Yes puts its text into the boxes, as unsaved text; No removes it.
    void offer();

    // After any change of either box: arms the write, or removes the copy when the text is as last
    // saved again.
    void changed();

    // Writes the copy now, on this thread, when there is unsaved text.
    void keepNow();
    // keepNow for every editor open: what the platform runs when the session ends. It refers to
    // no editor itself, so a platform may hold it for as long as it likes.
    static void keepAll();

    // The text was saved or given up: the copy goes, and with it the hold on a shutdown. Text given
    // up (still unsaved) is not kept again, not even when the session ends, until it changes.
    void discard();

    // The body's bytes as the text box holds them (a long line's display breaks too), copied
    // around its gap without moving it; into reuses its own room when no one else holds it.
    static QByteArray bodyBytes(platform::TextBox &box);
    static void bodyBytes(platform::TextBox &box, QByteArray &into);

private:
    void writeLater();
    platform::recovery::Copy snapshot();
    void hold(bool unsaved);
    void forgetOthers(const QString &file);

    platform::TextBox *body_;
    QLineEdit *description_;
    std::function<QString()> file_;
    std::function<bool()> unsaved_;
    std::optional<platform::recovery::Store> store_;
    QTimer timer_;
    // The copy being written: one at a time, so they are written in the order they were taken.
    platform::background::Job writer_;
    std::atomic<bool> writing_ = false;
    // The file the copy on disk belongs to, when there is one.
    std::optional<QString> kept_;
    bool holding_ = false;
    bool following_ = false;
    bool givenUp_ = false;
    // A copy keeps its place in the snapshot it takes next, rather than faulting in fresh pages
    // each time: 64 MiB copy in 5 ms instead of 40.
    QByteArray buffer_;
    static QList<RecoveryCopy *> open_;
};
