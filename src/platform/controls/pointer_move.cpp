/*
 * Reports pointer moves by putting one shared event filter on a control and on the descendants it
 * has at the time of the call; widgets added to it later are not covered.
 */
#include "pointer_move.h"

#include <QEvent>
#include <QWidget>

namespace platform {

namespace {

class PointerMoveFilter : public QObject {
public:
    PointerMoveFilter(QWidget *control, std::function<void()> handler)
        : QObject(control), handler_(std::move(handler))
    {
    }

    bool eventFilter(QObject *, QEvent *event) override
    {
        if (event->type() == QEvent::MouseMove)
            handler_();
        // False lets the move go on to the widget, so its own hover and drag handling still works.
        return false;
    }

private:
    std::function<void()> handler_;
};

} // namespace

void onPointerMove(QWidget *control, std::function<void()> handler)
{
    auto *filter = new PointerMoveFilter(control, std::move(handler));
    QList<QWidget *> parts = control->findChildren<QWidget *>();
    parts.prepend(control);
    for (QWidget *part : parts) {
        // Without tracking, a widget hears of moves only while a button is down.
        part->setMouseTracking(true);
        part->installEventFilter(filter);
    }
}

} // namespace platform
