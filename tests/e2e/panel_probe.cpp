// SPDX-License-Identifier: GPL-3.0-or-later
// A window holding one 3-D panel whose caption a key press changes, for the end-to-end journey that
// watches, through AT-SPI, what a screen reader is told when a panel's caption changes. Nothing in
// the program itself changes a panel's caption yet.
//
//     kestrova_panel_probe [FIRST [SECOND]]
//
// The panel shows FIRST ("Ready") at start. Space switches the caption between FIRST and SECOND
// ("Busy"); Return sets the caption it already shows, which must tell nobody anything.

#include "platform/controls/accessibility.h"
#include "platform/look/look.h"
#include "platform/controls/panel3d.h"

#include <QApplication>
#include <QKeyEvent>
#include <QWidget>

namespace {

class ProbeWindow : public QWidget {
public:
    ProbeWindow(const QString &first, const QString &second) : first_(first), second_(second)
    {
        setWindowTitle(QStringLiteral("Panel probe"));
        setFocusPolicy(Qt::StrongFocus);
        panel_ = new platform::Panel3D(this);
        panel_->setObjectName(QStringLiteral("pnlProbe"));
        panel_->setGeometry(10, 10, 180, 30);
        panel_->setCaption(first_);
        resize(200, 50);
    }

protected:
    void keyPressEvent(QKeyEvent *event) override
    {
        if (event->key() == Qt::Key_Space)
            panel_->setCaption(panel_->caption() == first_ ? second_ : first_);
        else if (event->key() == Qt::Key_Return)
            panel_->setCaption(panel_->caption());
        else
            QWidget::keyPressEvent(event);
    }

private:
    QString first_, second_;
    platform::Panel3D *panel_ = nullptr;
};

} // namespace

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("kestrova_panel_probe"));
    platform::applyClassicLook(app);
    platform::installAccessibility();

    const QStringList args = QApplication::arguments();
    ProbeWindow window(args.value(1, QStringLiteral("Ready")),
                       args.value(2, QStringLiteral("Busy")));
    window.show();
    return app.exec();
}
