// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Builds a window's controls from one table: the member it lands in (its type is the control's kind),
// name, place and size in twips, caption, tab index and look; and its menu from another.
//
// Any QWidget subclass can be a kind. What a kind does with the table's look and caption lives in
// control_kinds.h, the one place to touch when a kind needs more than QWidget's share.

#include "control_kinds.h"
#include "panel3d.h"
#include "platform/look/look.h"
#include "platform/twips.h"

#include <QAction>
#include <QMenu>

#include <functional>
#include <span>
#include <vector>

namespace platform {

template <class Form> struct ControlRow {
    template <class Widget>
    ControlRow(Widget *Form::*slot, const char *name, TwipsRect rect, const char *caption = "",
               int tab = -1, Look look = {}, Panel3D *Form::*container = nullptr)
        : create([slot](Form &form, QWidget *parent) -> QWidget * {
              auto *w = new Widget(parent);
              form.*slot = w;
              return w;
          }),
          style([](QWidget *w, const Look &look, const QString &caption) {
              auto *control = static_cast<Widget *>(w);
              applyLook(control, look);
              setCaption(control, caption);
          }),
          name(name),
          rect(rect),
          caption(caption),
          tab(tab),
          look(look),
          container(container)
    { }

    std::function<QWidget *(Form &, QWidget *)> create;
    std::function<void(QWidget *, const Look &, const QString &)> style;
    const char *name;
    TwipsRect rect;
    const char *caption;
    int tab;
    Look look;
    Panel3D *Form::*container; // the panel it lies in, when not the client area
};

template <class Form> struct MenuRow {
    QAction *Form::*slot; // nullptr for a separator
    const char *name;
    const char *caption = nullptr;
};

// Chains the focusable widgets in tab-index order.
void applyTabOrder(std::vector<std::pair<int, QWidget *>> controls);

template <class Form>
void buildControls(Form &form, QWidget *client, std::span<const ControlRow<Form>> rows)
{
    std::vector<std::pair<int, QWidget *>> tabbed;
    for (const ControlRow<Form> &row : rows) {
        QWidget *parent = row.container ? static_cast<QWidget *>(form.*row.container) : client;
        QWidget *w = row.create(form, parent);
        w->setObjectName(QLatin1String(row.name));
        w->setGeometry(toPixels(row.rect));
        w->setProperty("tabIndex", row.tab);
        row.style(w, row.look, QString::fromLatin1(row.caption));
        if (row.tab >= 0)
            tabbed.emplace_back(row.tab, w);
    }
    applyTabOrder(std::move(tabbed));
    // Making the controls measures no text, laying them out does: the control font must be complete
    // before any form built here is laid out.
    awaitClassicLook();
}

template <class Form> void buildMenu(Form &form, QMenu *menu, std::span<const MenuRow<Form>> rows)
{
    // The menu may open with a separator; Qt would hide it.
    menu->setSeparatorsCollapsible(false);
    for (const MenuRow<Form> &row : rows) {
        QAction *action =
            row.slot ? menu->addAction(QString::fromLatin1(row.caption)) : menu->addSeparator();
        action->setObjectName(QLatin1String(row.name));
        if (row.slot)
            form.*row.slot = action;
    }
}

} // namespace platform
