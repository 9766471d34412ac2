// SPDX-License-Identifier: GPL-3.0-or-later
// formEditor and the session ending: the recovery copy kept while text is unsaved, and the
// session manager's question before a logout.

#include "formedit.h"

#include "shared/handlers.h"

#include "platform/platform.h"
#include "recovery_copy.h"

#include <QGuiApplication>
#include <QSessionManager>

void formEditor::connectSessionEnd()
{
    recovery_ = new RecoveryCopy(
        txtEdit, txtDescription, [this] { return EditFile; },
        [this] { return !closed_ && hasUnsavedChanges(); }, this);
    connect(qApp, &QGuiApplication::commitDataRequest, this, &formEditor::commitDataRequest);
}

bool formEditor::sessionEnding(bool mayAsk)
{
    Reporting([this] { finishSaving(); });
    if (closed_ || !hasUnsavedChanges())
        return true;
    if (!mayAsk) {
        recovery_->keepNow();
        return true;
    }
    const int answer = askSaveChanges();
    if (answer == platform::IDNO)
        recovery_->discard();
    return answer != platform::IDCANCEL;
}

void formEditor::commitDataRequest(QSessionManager &manager)
{
    if (closed_ || !hasUnsavedChanges())
        return;
    // Asking for interaction waits for the session manager's turn; without one, nobody is asked.
    const bool mayAsk = manager.allowsInteraction();
    if (!sessionEnding(mayAsk))
        manager.cancel();
    if (mayAsk)
        manager.release();
}
