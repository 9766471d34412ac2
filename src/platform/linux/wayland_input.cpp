// SPDX-License-Identifier: GPL-3.0-or-later
#include "wayland_input.h"

#include <QLibraryInfo>
#include <QStringList>
#include <QVersionNumber>

#include <wayland-client.h>

#include <algorithm>
#include <cstring>

namespace platform {

namespace {

// Set when the choice was ours, so that it can be taken back once Qt has read it; what was there
// before (an empty value, or nothing).
bool chosenHere = false;
QByteArray before;

// Qt's platform names: "name:options", or a list of them tried in turn.
bool opensWaylandClient(const QString &commandLinePlatform)
{
    const QString asked = commandLinePlatform.isEmpty() ? qEnvironmentVariable("QT_QPA_PLATFORM")
                                                        : commandLinePlatform;
    const QStringList names = asked.split(QLatin1Char(';'), Qt::SkipEmptyParts);
    return std::any_of(names.begin(), names.end(), [](const QString &name) {
        return name.trimmed().startsWith(QLatin1String("wayland"));
    });
}

void noteGlobal(void *data, wl_registry *, uint32_t, const char *interface, uint32_t)
{
    if (std::strcmp(interface, wl_seat_interface.name) == 0)
        *static_cast<bool *>(data) = true;
}

void noteGlobalRemoved(void *, wl_registry *, uint32_t) { }

const wl_registry_listener registryListener = {noteGlobal, noteGlobalRemoved};

} // namespace

std::optional<bool> waylandCompositorHasSeat()
{
    if (!qEnvironmentVariableIsEmpty("WAYLAND_SOCKET"))
        return std::nullopt;
    wl_display *display = wl_display_connect(nullptr);
    if (!display)
        return std::nullopt;
    bool seat = false;
    wl_registry *registry = wl_display_get_registry(display);
    wl_registry_add_listener(registry, &registryListener, &seat);
    // Every global is announced before the answer to this round trip.
    const bool answered = wl_display_roundtrip(display) >= 0;
    wl_registry_destroy(registry);
    wl_display_disconnect(display);
    if (!answered)
        return std::nullopt;
    return seat;
}

void avoidSeatlessTextInput(const QString &commandLinePlatform)
{
    if (!qEnvironmentVariableIsEmpty("QT_IM_MODULE") || !opensWaylandClient(commandLinePlatform))
        return;
    if (QLibraryInfo::version() >= QVersionNumber(6, 5, 3))
        return;
    // A compositor that does not answer is left to Qt, which then opens no window either.
    if (waylandCompositorHasSeat().value_or(true))
        return;
    before = qEnvironmentVariableIsSet("QT_IM_MODULE") ? QByteArray("") : QByteArray();
    qputenv("QT_IM_MODULE", "compose");
    chosenHere = true;
}

void forgetTextInputChoice()
{
    if (chosenHere && before.isNull())
        qunsetenv("QT_IM_MODULE");
    else if (chosenHere)
        qputenv("QT_IM_MODULE", before);
    chosenHere = false;
}

} // namespace platform
