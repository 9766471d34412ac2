// SPDX-License-Identifier: GPL-3.0-or-later
#include "button_keys.h"

#include <QFocusEvent>
#include <QKeyEvent>
#include <QPushButton>

// Qt presses a focused button on Enter only when it is an auto-default button, which it makes of
// the buttons of dialogs alone; a dialog then keeps the last one focused as its default after the
// focus has left it, so Enter in a list would still press it. An auto-default button is also
// drawn one pixel smaller. Here the buttons stay plain and this filter does the classic part.

namespace platform {

namespace {

class ButtonKeys : public QObject {
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        // Asked again while a button is being destroyed, when it is a QPushButton no more.
        auto *button = qobject_cast<QPushButton *>(watched);
        if (!button)
            return false;
        switch (event->type()) {
        case QEvent::KeyPress: {
            auto *key = static_cast<QKeyEvent *>(event);
            if (key->key() != Qt::Key_Return && key->key() != Qt::Key_Enter)
                return false;
            // A held key presses once: a second Delete must not follow the first.
            if (!key->isAutoRepeat() && button->isEnabled())
                button->click();
            return true;
        }
        case QEvent::FocusIn:
            if (static_cast<QFocusEvent *>(event)->reason() != Qt::PopupFocusReason)
                button->setDefault(true);
            return false;
        case QEvent::FocusOut:
            if (static_cast<QFocusEvent *>(event)->reason() != Qt::PopupFocusReason)
                button->setDefault(false);
            return false;
        default:
            return false;
        }
    }
};

} // namespace

void enableButtonKeys(QWidget *window)
{
    auto *keys = new ButtonKeys(window);
    for (QPushButton *button : window->findChildren<QPushButton *>()) {
        button->setAutoDefault(false);
        button->setDefault(button->hasFocus());
        button->installEventFilter(keys);
    }
}

} // namespace platform
