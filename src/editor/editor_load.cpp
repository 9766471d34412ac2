// SPDX-License-Identifier: GPL-3.0-or-later
// formEditor's reading of its file. A small file is read and shown at once; a large one is read
// and made ready (its characters as UTF-8, its line ends and description line found) in a job
// off the window's thread, then goes into txtEdit a slice at a time. The window is shown once
// the text is all in, so nothing half loaded is ever seen, typed into or saved.

#include "formedit.h"

#include "batch_text/line_ends.h"
#include "batch_text/loaded_text.h"
#include "batch_text/saved_text.h"
#include "platform/errors.h"
#include "platform/files/background.h"
#include "platform/files/codepage.h"
#include "recovery_copy.h"
#include "shared/handlers.h"

#include <exception>

namespace {

// Up to this size a file is read on the window's thread: it takes a few milliseconds.
constexpr qint64 readHereUpTo = 4 * 1024 * 1024;

} // namespace

// The file as the editor takes it; made on any thread.
struct formEditor::LoadedFile {
    std::optional<platform::FileIdentity> identity;
    QByteArray utf8;
    QByteArray lineEnd;
    bool lastLineEnded = true;
    std::optional<QByteArray> openedLine;
    // What reading it threw, to be reported on the window's thread.
    std::exception_ptr failure;

    static LoadedFile read(const QString &path);
};

formEditor::LoadedFile formEditor::LoadedFile::read(const QString &path)
{
    LoadedFile file;
    try {
        // Looked at before the bytes are read: a write in between counts as another program's.
        file.identity = FileOnDisk::identify(path);
        QByteArray body = loaded_text::readBody8bit(path);
        // Enter types the file's own line end; a file that has none gets CR LF.
        file.lineEnd = line_ends::commonestIn(body).toByteArray();
        file.lastLineEnded = body.isEmpty() || line_ends::endsWithLineEnd(body);
        file.openedLine = saved_text::descriptionLineOf(QByteArrayView(body));
        file.utf8 = platform::utf8From8bit(body);
    } catch (...) {
        file.failure = std::current_exception();
    }
    return file;
}

void formEditor::loadFile()
{
    const std::optional<platform::FileStat> stat = platform::statFile(EditFile);
    if (!stat || stat->size <= readHereUpTo) {
        LoadedFile file = LoadedFile::read(EditFile);
        if (file.failure)
            std::rethrow_exception(file.failure);
        takeLoaded(std::move(file));
        return;
    }
    // Nothing goes into the boxes meanwhile: the text that comes takes the body's place.
    txtEdit->setReadOnly(true);
    txtDescription->setReadOnly(true);
    // A closed editor's load is not waited for: the job answers only an editor still there.
    loading_ = platform::background::Answer(this);
    platform::background::run(
        [answer = loading_, editor = this, path = EditFile](const std::atomic<bool> &) {
            auto file = std::make_shared<LoadedFile>(LoadedFile::read(path));
            answer.post([editor, file] { editor->readInBackground(*file); });
        });
}

void formEditor::readInBackground(LoadedFile &file)
{
    bool taken = false;
    Reporting([&] {
        if (file.failure)
            std::rethrow_exception(file.failure);
        takeLoaded(std::move(file));
        taken = true;
    });
    if (taken)
        return;
    // No editor on a file it could not read: its Save would overwrite what was never shown.
    stopLoading();
    closed_ = true;
    Form_Unload();
    deleteLater();
}

void formEditor::takeLoaded(LoadedFile file)
{
    txtEdit->setReadOnly(false);
    txtEdit->setLineEnd(file.lineEnd);
    lastLineEnded_ = file.lastLineEnded;
    openedLine_ = std::move(file.openedLine);
    const std::optional<platform::FileIdentity> identity = std::move(file.identity);
    txtEdit->loadInSlices(std::move(file.utf8), [this, identity] {
        fileOnDisk_.loaded(EditFile, identity);
        openedLinkTarget_ = linkTarget(EditFile);
        txtDescription->setReadOnly(false);
        recovery_->offer();
        stopLoading();
        if (showWhenLoaded_)
            show();
    });
}

void formEditor::stopLoading()
{
    loading_.forget();
    loading_ = {};
}

bool formEditor::isLoading() const
{
    return !loading_.isNull() || txtEdit->isLoading();
}

void formEditor::showLoaded()
{
    if (isLoading())
        showWhenLoaded_ = true;
    else
        show();
}
