// SPDX-License-Identifier: GPL-3.0-or-later
#include "help_line.h"

#include <QAbstractScrollArea>
#include <QEvent>
#include <QWidget>

#include <utility>

namespace platform {

namespace {

// Owned by the control, so it goes when the control does.
class PointerMoveFilter : public QObject {
public:
    PointerMoveFilter(QWidget *w, std::function<void()> handler)
        : QObject(w), handler_(std::move(handler))
    { }

    bool eventFilter(QObject *, QEvent *event) override
    {
        if (event->type() == QEvent::MouseMove)
            handler_();
        return false;
    }

private:
    std::function<void()> handler_;
};

} // namespace

void onPointerMove(QWidget *w, std::function<void()> handler)
{
    auto *filter = new PointerMoveFilter(w, std::move(handler));
    // A list or text box is drawn by its viewport and scroll bars, which get the moves over it. Other
    // controls' children are controls of their own (a panel's contents) and keep their own help.
    QList<QWidget *> parts;
    if (qobject_cast<QAbstractScrollArea *>(w))
        parts = w->findChildren<QWidget *>();
    parts.prepend(w);
    // Without tracking, Qt drops the moves made with no button held.
    for (QWidget *part : parts) {
        part->setMouseTracking(true);
        part->installEventFilter(filter);
    }
}

void installContextHelp(QWidget *form, std::function<void(const QString &)> show,
                        std::span<const HelpRow> rows)
{
    for (const HelpRow &row : rows) {
        auto *control = form->findChild<QWidget *>(QLatin1String(row.control));
        Q_ASSERT_X(control, "installContextHelp", row.control);
        if (!control)
            continue;
        const QString text = QString::fromLatin1(row.text);
        onPointerMove(control, [show, text] { show(text); });
        // What the help line tells a pointer, a screen reader tells too.
        control->setAccessibleDescription(text);
    }
}

} // namespace platform
