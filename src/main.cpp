#include "main_window/kestrova.h"
#include "platform/accessibility.h"
#include "platform/linux_platform.h"
#include "platform/look.h"
#include "resources/images.h"

#include <QApplication>
#include <QIcon>

#include <cstdio>

int main(int argc, char *argv[])
{
    QString why;
    if (!platform::displayAvailable(&why)) {
        std::fprintf(stderr, "%s\n", qPrintable(why));
        return 1;
    }
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("kestrova"));
    QApplication::setApplicationVersion(QStringLiteral("1.0"));

    platform::LinuxPlatform linuxPlatform;
    platform::install(&linuxPlatform);
    platform::applyClassicLook(app);
    platform::installAccessibility();
    LoadImages();
    QApplication::setWindowIcon(QIcon(QStringLiteral(":/kestrova.xpm")));

    formBatch mainWindow;
    mainWindow.show();
    return app.exec();
}
