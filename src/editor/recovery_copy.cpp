// SPDX-License-Identifier: GPL-3.0-or-later
#include "recovery_copy.h"

#include "platform/files/path_codec.h"
#include "platform/controls/text_box.h"
#include "platform/controls/text_box_long_lines.h"
#include "platform/errors.h"
#include "platform/platform.h"

#include <QFileInfo>
#include <QLineEdit>

#include <cstring>

namespace {

using Sci = QsciScintillaBase;

// The changed middle of the body becomes the copy's: one step to undo, which undoes to the file's
// text, and the rest of a long text is left where it is. Bounds are kept off the middle of a
// UTF-8 character.
void changeBodyTo(platform::TextBox &box, const QByteArray &text)
{
    const QByteArray now = RecoveryCopy::bodyBytes(box);
    // Long lines in the box's pieces, so that what is the same is found the same.
    const QByteArray wanted = platform::withDisplayBreaks(text);
    const auto continuation = [](char c) { return (uchar(c) & 0xC0) == 0x80; };
    qsizetype head = 0;
    const qsizetype shorter = std::min(now.size(), wanted.size());
    while (head < shorter && now[head] == wanted[head])
        ++head;
    while (head > 0 && head < now.size() && continuation(now[head]))
        --head;
    qsizetype tail = 0;
    while (tail < shorter - head && now[now.size() - 1 - tail] == wanted[wanted.size() - 1 - tail])
        ++tail;
    while (tail > 0 && continuation(now[now.size() - tail]))
        --tail;
    if (head == now.size() && head == wanted.size())
        return;
    const QByteArray middle = wanted.mid(head, wanted.size() - head - tail);
    box.SendScintilla(Sci::SCI_SETTARGETRANGE, static_cast<unsigned long>(head),
                      static_cast<long>(now.size() - tail));
    box.SendScintilla(Sci::SCI_REPLACETARGET, static_cast<uintptr_t>(middle.size()),
                      middle.constData());
    box.SendScintilla(Sci::SCI_GOTOPOS, static_cast<unsigned long>(head + middle.size()));
}

QString asSentenceStart(QString text)
{
    if (!text.isEmpty())
        text[0] = text[0].toUpper();
    return text;
}

} // namespace

RecoveryCopy::RecoveryCopy(platform::TextBox *body, QLineEdit *description,
                           std::function<QString()> file, std::function<bool()> unsaved,
                           QObject *parent)
    : QObject(parent),
      body_(body),
      description_(description),
      file_(std::move(file)),
      unsaved_(std::move(unsaved))
{
    if (const QString folder = platform::current().recoveryFolder(); !folder.isEmpty())
        store_.emplace(folder);
    timer_.setSingleShot(true);
    timer_.setInterval(delayMs);
    connect(&timer_, &QTimer::timeout, this, &RecoveryCopy::writeLater);
    open_.append(this);
    platform::current().setSessionEndHandler(&RecoveryCopy::keepAll);
}

// Not a word to the platform here: a test's platform may be gone before its last window. Every
// close has let go of the shutdown already (discard).
RecoveryCopy::~RecoveryCopy()
{
    open_.removeAll(this);
    writer_.wait();
}

QList<RecoveryCopy *> RecoveryCopy::open_;

void RecoveryCopy::keepAll()
{
    for (RecoveryCopy *copy : std::as_const(open_))
        copy->keepNow();
}

QByteArray RecoveryCopy::bodyBytes(platform::TextBox &box)
{
    QByteArray bytes;
    bodyBytes(box, bytes);
    return bytes;
}

void RecoveryCopy::bodyBytes(platform::TextBox &box, QByteArray &bytes)
{
    const auto length = static_cast<qsizetype>(box.SendScintilla(Sci::SCI_GETLENGTH));
    const auto gap = std::clamp(static_cast<qsizetype>(box.SendScintilla(Sci::SCI_GETGAPPOSITION)),
                                qsizetype(0), length);
    bytes.resize(length);
    // Ranges that end at the gap or start after it are read where they lie.
    const auto copy = [&](qsizetype start, qsizetype size) {
        if (size <= 0)
            return;
        const auto *from = reinterpret_cast<const char *>(box.SendScintilla(
            Sci::SCI_GETRANGEPOINTER, static_cast<unsigned long>(start), static_cast<long>(size)));
        std::memcpy(bytes.data() + start, from, size_t(size));
    };
    copy(0, gap);
    copy(gap, length - gap);
}

void RecoveryCopy::offer()
{
    if (!following_) {
        following_ = true;
        // The save point too: undoing back to it may tell of the text before it tells of the point.
        connect(body_, &QsciScintilla::textChanged, this, &RecoveryCopy::changed);
        connect(body_, &QsciScintilla::modificationChanged, this, &RecoveryCopy::changed);
        connect(description_, &QLineEdit::textChanged, this, &RecoveryCopy::changed);
    }
    if (!store_)
        return;
    const QString file = file_();
    std::optional<platform::recovery::Copy> copy = store_->read(file);
    if (!copy)
        return;
    // Saved since: what the copy holds is older than what the file holds.
    if (!file.isEmpty()) {
        const QFileInfo info(file);
        if (info.exists() && info.lastModified() > copy->written) {
            store_->remove(file);
            return;
        }
    }
    const QString name =
        file.isEmpty() ? QStringLiteral("the new batch file") : platform::displayPath(file);
    const QString when = copy->written.toLocalTime().toString(QStringLiteral("yyyy-MM-dd hh:mm"));
    const QString question = asSentenceStart(
        QStringLiteral("%1 has unsaved text from a session that ended on %2. Recover it?")
            .arg(name, when));
    if (platform::current().MsgBox(question, platform::MB_YESNO) != platform::IDYES) {
        store_->remove(file);
        return;
    }
    changeBodyTo(*body_, copy->body);
    description_->setText(copy->description);
    kept_ = file;
    changed();
}

void RecoveryCopy::changed()
{
    givenUp_ = false;
    const bool unsaved = unsaved_();
    hold(unsaved);
    if (!store_)
        return;
    if (unsaved) {
        if (!timer_.isActive())
            timer_.start();
        return;
    }
    // Back to the saved text (undone, say): nothing is left to recover.
    if (kept_)
        discard();
    timer_.stop();
}

platform::recovery::Copy RecoveryCopy::snapshot()
{
    bodyBytes(*body_, buffer_);
    if (body_->mayHoldDisplayBreaks())
        platform::dropDisplayBreaks(buffer_);
    return {file_(), QDateTime::currentDateTimeUtc(), buffer_, description_->text()};
}

void RecoveryCopy::forgetOthers(const QString &file)
{
    // A new file given its name: its copy now goes by that name.
    if (kept_ && *kept_ != file) {
        writer_.wait();
        store_->remove(*kept_);
    }
    kept_ = file;
}

void RecoveryCopy::writeLater()
{
    timer_.setInterval(delayMs);
    if (!store_ || givenUp_ || !unsaved_())
        return;
    // One copy in the making at a time; the next waits for it rather than piling up.
    if (writing_) {
        timer_.start(100);
        return;
    }
    platform::recovery::Copy copy = snapshot();
    forgetOthers(copy.file);
    writing_ = true;
    writer_ = platform::background::run(
        [this, copy = std::move(copy), store = *store_](const std::atomic<bool> &) {
            try {
                store.write(copy);
            } catch (const platform::PlatformError &) {
                // A full or unwritable disk: the text is still in the window, and Save will say so.
            }
            writing_ = false;
        });
}

void RecoveryCopy::keepNow()
{
    timer_.stop();
    writer_.wait();
    if (!store_ || givenUp_ || !unsaved_())
        return;
    platform::recovery::Copy copy = snapshot();
    forgetOthers(copy.file);
    try {
        store_->write(copy);
    } catch (const platform::PlatformError &) { }
}

void RecoveryCopy::discard()
{
    timer_.stop();
    writer_.wait();
    if (store_) {
        if (kept_)
            store_->remove(*kept_);
        store_->remove(file_());
    }
    kept_.reset();
    buffer_ = QByteArray();
    givenUp_ = unsaved_();
    hold(false);
}

void RecoveryCopy::hold(bool unsaved)
{
    if (unsaved == holding_)
        return;
    holding_ = unsaved;
    platform::current().holdShutdown(unsaved);
}
