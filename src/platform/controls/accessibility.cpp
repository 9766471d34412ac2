// SPDX-License-Identifier: GPL-3.0-or-later
#include "accessibility.h"

#include "panel3d.h"

#include <QAccessible>
#include <QAccessibleWidget>

// What a screen reader (AT-SPI on Linux) learns about our own controls.
//
// - Panel3D gets PanelAccessible below: it reads as its caption, a static text, or a grouping when it
//   holds other controls. Its children stay reachable through QAccessibleWidget.
// - Button3D needs nothing here: it is a QPushButton, so Qt's own button interface serves it, and that
//   names the button by its text (the caption) unless the window gave it an accessible name, as it
//   does for a button that shows only a picture.
// - QLabel is left to Qt: in Qt 6.4 it already exposes its text as its name.
// - A main window, and a window made of a plain QWidget, get WindowAccessible: a frame named by its
//   title. Qt reads a plain QWidget window as a filler, and a minimised window by its icon text,
//   which nothing here sets, while the title is what the desktop shows.

namespace platform {

namespace {

class PanelAccessible : public QAccessibleWidget {
public:
    explicit PanelAccessible(Panel3D *panel) : QAccessibleWidget(panel, QAccessible::StaticText) { }

    Panel3D *panel() const { return static_cast<Panel3D *>(widget()); }

    QString text(QAccessible::Text t) const override
    {
        if (t == QAccessible::Name) {
            // A name the window chose itself wins, as it does for every Qt widget.
            const QString explicitName = panel()->accessibleName();
            if (!explicitName.isEmpty())
                return explicitName;
            // The caption exactly as shown; one of only blanks shows nothing, so names nothing.
            const QString caption = panel()->caption();
            return caption.trimmed().isEmpty() ? QString() : caption;
        }
        return QAccessibleWidget::text(t);
    }

    // Decided on every call, since controls may be put into the panel after the interface exists.
    QAccessible::Role role() const override
    {
        return childCount() > 0 ? QAccessible::Grouping : QAccessible::StaticText;
    }
};

class WindowAccessible : public QAccessibleWidget {
public:
    explicit WindowAccessible(QWidget *window) : QAccessibleWidget(window, QAccessible::Window) { }

    QString text(QAccessible::Text t) const override
    {
        if (t == QAccessible::Name && !widget()->windowTitle().isEmpty())
            return widget()->windowTitle();
        return QAccessibleWidget::text(t);
    }
};

// An ordinary window (not a dialog, popup or tool tip) of the classes Qt gives no frame of its own.
bool isFrameWindow(const QString &className, QObject *object)
{
    if (className != QLatin1StringView("QMainWindow") && className != QLatin1StringView("QWidget"))
        return false;
    auto *widget = qobject_cast<QWidget *>(object);
    return widget && widget->isWindow() && widget->windowType() == Qt::Window;
}

QAccessibleInterface *factory(const QString &className, QObject *object)
{
    if (isFrameWindow(className, object))
        return new WindowAccessible(static_cast<QWidget *>(object));
    // Asked once per class up the object's hierarchy: answer for the panel's own class name, so that
    // anything deriving from Panel3D with its own interface keeps it.
    if (className != QLatin1StringView(Panel3D::staticMetaObject.className()))
        return nullptr;
    if (auto *panel = qobject_cast<Panel3D *>(object))
        return new PanelAccessible(panel);
    return nullptr;
}

} // namespace

void installAccessibility()
{
    static bool installed = false;
    if (installed)
        return;
    installed = true;
    QAccessible::installFactory(factory);
}

} // namespace platform
