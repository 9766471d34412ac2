// SPDX-License-Identifier: GPL-3.0-or-later
#include "windowing_system.h"

#include <QFileInfo>
#include <QGuiApplication>
#include <QLibraryInfo>
#include <QScreen>

#include <algorithm>

namespace platform {

namespace {

// Set when the choice was ours, so that it can be taken back once Qt has read it.
bool chosenHere = false;
bool sharedImagesOffHere = false;

// On X11 the windows' pictures go to the server through the connection rather than through shared
// memory. Before Qt paints again over what it last sent through shared memory it waits for the
// server to answer (a round trip that wakes two threads), and the resource meter paints the same
// place every time its figure changes; our windows are small, and copying their changed parts
// costs less.
void sendImagesThroughTheConnection()
{
    if (!qEnvironmentVariableIsSet("QT_XCB_NO_MITSHM")) {
        qputenv("QT_XCB_NO_MITSHM", "1");
        sharedImagesOffHere = true;
    }
}

bool waylandPluginInstalled(const QString &pluginDirectory)
{
    const QString directory =
        pluginDirectory.isEmpty() ? QLibraryInfo::path(QLibraryInfo::PluginsPath) : pluginDirectory;
    return QFileInfo::exists(directory + QLatin1String("/platforms/libqwayland-generic.so"));
}

void choose(const char *name)
{
    qputenv("QT_QPA_PLATFORM", name);
    chosenHere = true;
}

} // namespace

bool chooseWindowingSystem(const QString &commandLinePlatform, QString *why,
                           const QString &pluginDirectory)
{
    sendImagesThroughTheConnection();
    if (!commandLinePlatform.isEmpty() || !qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        return true;
    if (!qEnvironmentVariableIsEmpty("DISPLAY")) {
        choose("xcb");
        return true;
    }
    if (qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY")) {
        if (why)
            *why =
                QStringLiteral("kestrova: no display (neither DISPLAY nor WAYLAND_DISPLAY is set); "
                               "start it from a graphical session.");
        return false;
    }
    if (!waylandPluginInstalled(pluginDirectory)) {
        if (why)
            *why = QStringLiteral(
                "kestrova: this Wayland session has no XWayland (DISPLAY is not set), "
                "and Qt's Wayland plug-in is not installed: install the package "
                "qt6-wayland.");
        return false;
    }
    // Named rather than left to Qt's guess from the session type.
    choose("wayland");
    return true;
}

bool restoresMinimisedWindows()
{
    return !QGuiApplication::platformName().startsWith(QLatin1String("wayland"));
}

bool onXWayland()
{
    if (QGuiApplication::platformName() != QLatin1String("xcb"))
        return false;
    // XWayland names its outputs so, as Qt itself tells it apart.
    const QList<QScreen *> screens = QGuiApplication::screens();
    return std::any_of(screens.begin(), screens.end(), [](const QScreen *screen) {
        return screen->name().startsWith(QLatin1String("XWAYLAND"));
    });
}

void forgetWindowingSystemChoice()
{
    if (chosenHere)
        qunsetenv("QT_QPA_PLATFORM");
    chosenHere = false;
    if (sharedImagesOffHere)
        qunsetenv("QT_XCB_NO_MITSHM");
    sharedImagesOffHere = false;
}

} // namespace platform
