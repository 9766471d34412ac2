// SPDX-License-Identifier: GPL-3.0-or-later
// formEditor and other programs writing its file: Save asks before it writes over their text, and
// an editor with nothing unsaved offers their new text when it next becomes the active window.
//
// Told at activation rather than shown as it happens: nothing changes under the user's eyes or
// caret unasked, and a look at the file when the user comes back needs no watch, so it works where
// no change would be signalled (a network file system, the system's watches used up).

#include "formedit.h"

#include "batch_text/description_line.h"
#include "batch_text/loaded_text.h"
#include "batch_text/saved_text.h"
#include "batch_text/size_limit.h"
#include "platform/files/codepage.h"
#include "platform/files/path_codec.h"
#include "platform/platform.h"
#include "shared/handlers.h"

bool formEditor::mayWriteOver(const QString &target)
{
    if (!fileOnDisk_.changedSince(target))
        return true;
    const QString question =
        QStringLiteral("%1 has been changed by another program since it was opened. "
                       "Save your text over it?")
            .arg(platform::displayPath(target));
    // No, the default, loses nothing: the other program's text stays, and so does the user's.
    return platform::current().MsgBox(question, platform::MB_YESNO | platform::MB_DEFBUTTON2)
           == platform::IDYES;
}

void formEditor::Form_Activate()
{
    // With unsaved text, the next Save asks instead: the user's text is never replaced.
    if (closed_ || newMode_ || hasUnsavedChanges() || !fileOnDisk_.changedSinceLastLook(EditFile))
        return;
    const QString question =
        QStringLiteral("%1 has been changed by another program since it was opened. "
                       "Show the new text?")
            .arg(platform::displayPath(EditFile));
    if (platform::current().MsgBox(question, platform::MB_YESNO) != platform::IDYES)
        return;
    // Typed into meanwhile (the box is modal, but a window may be reached around it): kept.
    if (hasUnsavedChanges())
        return;
    if (const auto refusal = loaded_text::tooLargeToEdit(EditFile)) {
        platform::current().MsgBox(*refusal);
        return;
    }
    Reporting([this] { showNewText(); });
}

// What opening does with the file, from the file itself: the main window's description may be that
// of another file by now.
void formEditor::showNewText()
{
    const auto identity = FileOnDisk::identify(EditFile);
    const QByteArray body = loaded_text::readBody8bit(EditFile);
    // The description read from the same bytes, by the same rule as the main window's.
    openedLine_ = saved_text::descriptionLineOf(QByteArrayView(body));
    const auto description =
        openedLine_ ? description_line::descriptionIn(*openedLine_) : std::nullopt;
    txtEdit->setText8bit(body);
    fileOnDisk_.loaded(EditFile, identity);
    openedLinkTarget_ = linkTarget(EditFile);
    // A file without one keeps the box's blank, as when it was opened.
    txtDescription->setText(description ? platform::decode8bit(*description) : QStringLiteral(" "));
    openedDescription_ = savedDescription_ = txtDescription->text();
}
