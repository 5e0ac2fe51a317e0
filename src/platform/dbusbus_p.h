#pragma once
// The buses of the D-Bus services in this folder (screen saver, sleep watch, media controls):
// the session or system bus of the environment, or one at a given address (tests).

#include <QDBusConnection>
#include <QString>

namespace platform::dbus {

enum class Bus { Session, System };

// The bus at address, or the one of the environment. A connection that failed is returned too;
// callers check isConnected().
inline QDBusConnection OpenBus(Bus kind, const QString &address)
{
    QString where = address;
    if (where.isEmpty()) {
        if (kind == Bus::System)
            return QDBusConnection::systemBus();
        // The environment's address read now, so a changed variable is honoured.
        where = qEnvironmentVariable("DBUS_SESSION_BUS_ADDRESS");
        if (where.isEmpty())
            return QDBusConnection::sessionBus();
    }
    const QString name = QStringLiteral("tavio:") + where;
    QDBusConnection bus = QDBusConnection::connectToBus(where, name);
    if (!bus.isConnected())
        QDBusConnection::disconnectFromBus(name); // so a later try connects afresh
    return bus;
}

} // namespace platform::dbus
