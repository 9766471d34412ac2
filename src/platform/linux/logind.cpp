// SPDX-License-Identifier: GPL-3.0-or-later
#include "logind.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusObjectPath>
#include <QDBusVariant>
#include <QString>
#include <QVariant>

#include <unistd.h>

namespace platform::logind {

namespace {

const QString service = QStringLiteral("org.freedesktop.login1");
const QString managerPath = QStringLiteral("/org/freedesktop/login1");
const QString managerInterface = QStringLiteral("org.freedesktop.login1.Manager");
const QString sessionInterface = QStringLiteral("org.freedesktop.login1.Session");
const QString propertiesInterface = QStringLiteral("org.freedesktop.DBus.Properties");

// The window waits for the answer, so a hung logind or bus may only stall it briefly.
constexpr int callTimeoutMs = 5000;

// Returns the reply, or an error message when the bus is unreachable, the call fails or times out.
QDBusMessage call(const QString &path, const QString &interface, const QString &method,
                  const QVariantList &arguments)
{
    QDBusMessage message = QDBusMessage::createMethodCall(service, path, interface, method);
    message.setArguments(arguments);
    // Lets polkit ask the user for a password instead of refusing outright.
    message.setInteractiveAuthorizationAllowed(true);
    // Block, not BlockWithGui: no window events may run while the program waits.
    return QDBusConnection::systemBus().call(message, QDBus::Block, callTimeoutMs);
}

bool succeeded(const QDBusMessage &reply, const QString &signature)
{
    return reply.type() == QDBusMessage::ReplyMessage && reply.signature() == signature;
}

// The session this process belongs to, or an empty string when it cannot be found.
QString sessionId()
{
    // Set by pam_systemd for every login; asking logind is the fallback for processes started outside one.
    const QString fromEnvironment = qEnvironmentVariable("XDG_SESSION_ID");
    if (!fromEnvironment.isEmpty())
        return fromEnvironment;

    const QDBusMessage found =
        call(managerPath, managerInterface, QStringLiteral("GetSessionByPID"),
             {QVariant::fromValue(quint32(::getpid()))});
    if (!succeeded(found, QStringLiteral("o")))
        return {};
    const QString sessionPath =
        qvariant_cast<QDBusObjectPath>(found.arguments().constFirst()).path();
    if (sessionPath.isEmpty())
        return {};

    // The object path is an escaped form of the id, so the id is read, not derived from the path.
    const QDBusMessage id = call(sessionPath, propertiesInterface, QStringLiteral("Get"),
                                 {sessionInterface, QStringLiteral("Id")});
    if (!succeeded(id, QStringLiteral("v")))
        return {};
    const QVariant value = qvariant_cast<QDBusVariant>(id.arguments().constFirst()).variant();
    return value.typeId() == QMetaType::QString ? value.toString() : QString();
}

} // namespace

bool reboot()
{
    return succeeded(call(managerPath, managerInterface, QStringLiteral("Reboot"), {true}),
                     QString());
}

bool terminateSession()
{
    const QString id = sessionId();
    if (id.isEmpty())
        return false;
    return succeeded(call(managerPath, managerInterface, QStringLiteral("TerminateSession"), {id}),
                     QString());
}

} // namespace platform::logind
