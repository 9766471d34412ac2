// SPDX-License-Identifier: GPL-3.0-or-later
#include "menu_keys.h"

#include <QApplication>
#include <QKeyEvent>
#include <QMainWindow>
#include <QShortcut>

namespace platform {

namespace {

// The menu bar selects its first menu on Alt pressed and released alone; F10 plays it that pair
// as the system delivers it: an unaccepted shortcut override for the press, then the release.
// The state given is the one before each event: QKeyEvent reports a modifier key's own modifier
// the other way round.
void pressAndReleaseAlt(QWidget *window)
{
    QWidget *target = QApplication::focusWidget() ? QApplication::focusWidget() : window;
    QKeyEvent press(QEvent::ShortcutOverride, Qt::Key_Alt, Qt::NoModifier);
    press.ignore();
    QCoreApplication::sendEvent(target, &press);
    QKeyEvent release(QEvent::KeyRelease, Qt::Key_Alt, Qt::AltModifier);
    QCoreApplication::sendEvent(target, &release);
}

} // namespace

void enableMenuKeys(QMainWindow *window)
{
    auto *f10 = new QShortcut(QKeySequence(Qt::Key_F10), window);
    f10->setObjectName(QStringLiteral("menuKey"));
    QObject::connect(f10, &QShortcut::activated, window, [window] { pressAndReleaseAlt(window); });
}

} // namespace platform
