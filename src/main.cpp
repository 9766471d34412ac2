// SPDX-License-Identifier: GPL-3.0-or-later
#include "main_window/kestrova.h"
#include "platform/controls/accessibility.h"
#include "platform/linux/linux_platform.h"
#include "platform/look/look.h"
#include "platform/twips.h"
#include "resources/images.h"
#include "shared/program_title.h"

#include <QApplication>
#include <QIcon>
#include <QPixmap>

#include <cstdio>

int main(int argc, char *argv[])
{
    QString why;
    if (!platform::displayAvailable(&why)) {
        std::fprintf(stderr, "%s\n", qPrintable(why));
        return 1;
    }
    platform::shareOneHeap();
    platform::prepareDpiScaling();
    platform::prepareClassicLook();
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("kestrova"));
    QApplication::setApplicationVersion(QStringLiteral("1.0"));
    // The desktop entry's name, so that the desktop ties the window to its entry and icon.
    QGuiApplication::setDesktopFileName(QStringLiteral("org.kestrova.kestrova"));

    platform::LinuxPlatform linuxPlatform(programTitle());
    platform::install(&linuxPlatform);
    platform::applyClassicLook(app);
    platform::installAccessibility();
    QApplication::setWindowIcon(QIcon(QPixmap(images::kestrova)));

    formBatch mainWindow;
    mainWindow.show();
    return app.exec();
}
