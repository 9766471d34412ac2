// SPDX-License-Identifier: GPL-3.0-or-later
#include "start_up.h"

#include "command_line.h"
#include "platform/controls/accessibility.h"
#include "platform/linux/atspi_selection.h"
#include "platform/controls/window_placement.h"
#include "platform/linux/frame_extents.h"
#include "platform/linux/wayland_input.h"
#include "platform/linux/windowing_system.h"
#include "platform/linux/xwayland_settling.h"
#include "platform/look/look.h"
#include "platform/twips.h"
#include "shared/program_title.h"
#include "resources/images.h"

#include <QIcon>
#include <QPixmap>

#include <cstdio>

namespace startup {

// The steps that come before Application is constructed. A returned value is the exit status to
// end with: 2 for a refused command line, 1 when no windowing system could be chosen. nullopt
// means go on.
std::optional<int> prepare(int argc, char **argv, bool readArguments)
{
    // Set first, because readCommandLine builds its texts from the name and version.
    QCoreApplication::setApplicationName(QStringLiteral("kestrova"));
    QCoreApplication::setApplicationVersion(QStringLiteral("1.0"));
    QString platformAsked;
    if (readArguments) {
        QStringList arguments;
        for (int i = 0; i < argc; ++i)
            arguments.append(QString::fromLocal8Bit(argv[i]));
        const CommandLineAnswer answer = readCommandLine(arguments);
        // Both texts are empty when the program goes on, so nothing is printed then. fputs writes
        // them as they are, percent signs in a quoted argument included.
        std::fputs(qPrintable(answer.out), stdout);
        std::fputs(qPrintable(answer.err), stderr);
        if (answer.exitStatus)
            return answer.exitStatus;
        platformAsked = answer.platform;
    }
    QString why;
    if (!platform::chooseWindowingSystem(platformAsked, &why)) {
        std::fprintf(stderr, "%s\n", qPrintable(why));
        return 1;
    }
    platform::avoidSeatlessTextInput(platformAsked);
    platform::shareOneHeap();
    platform::prepareDpiScaling();
    platform::prepareClassicLook();
    return std::nullopt;
}

// QApplication keeps the reference to argc, so the caller's argc and argv must outlive this
// object.
Application::Application(int &argc, char **argv) : app_(argc, argv), platform_(programTitle())
{
    platform::forgetWindowingSystemChoice();
    platform::forgetTextInputChoice();
    // The desktop entry's name, so that the desktop ties the window to its entry and icon.
    QGuiApplication::setDesktopFileName(QStringLiteral("org.kestrova.kestrova"));
    // Before any window is created. The pointer is to a member, so the platform lasts no longer
    // than this object.
    platform::install(&platform_);
    platform_.watchSessionEnd();
    platform::setFrameForecast(platform::askForFrame, platform::forecastFrame);
    platform::settleShownWindowsOnXWayland();
    platform::applyClassicLook(app_);
    platform::installAccessibility();
    platform::offerListSelection();
    // A QPixmap needs the application object, so the icon is made here and not in prepare.
    QApplication::setWindowIcon(QIcon(QPixmap(images::kestrova)));
}

} // namespace startup
