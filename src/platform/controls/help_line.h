// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Context help: a window's help line shows the text of the control last moved over by the pointer.
// Nothing clears it; the pointer over a control without a text leaves the last one in place.

#include "control_kinds.h"

#include <QString>

#include <functional>
#include <span>

class QWidget;

namespace platform {

// Calls handler on every movement of the pointer over w or the parts it is made of (a list's
// viewport and scroll bars, not the controls a panel holds), with or without a button held down.
void onPointerMove(QWidget *w, std::function<void()> handler);

struct HelpRow {
    const char *control; // the control's objectName
    const char *text;
};

// Wires every row's control, found by name under form, to show its text through show, and makes
// the text the control's accessible description.
void installContextHelp(QWidget *form, std::function<void(const QString &)> show,
                        std::span<const HelpRow> rows);

// The same, with the help line a panel or label whose caption shows the text.
template <class Line>
void installContextHelp(QWidget *form, Line *line, std::span<const HelpRow> rows)
{
    installContextHelp(
        form, [line](const QString &text) { setCaption(line, text); }, rows);
}

} // namespace platform
