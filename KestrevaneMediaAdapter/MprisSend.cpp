/*
 * Sends one transport command with blocking D-Bus calls. mprisMethodFor turns the word into a
 * method name; sendToPlayer reads the properties of the players on the bus, lets choosePlayer pick
 * one and calls the method on it. Nothing is kept between calls, so the choice rests on what the
 * players answer at that moment.
 */
#include "MprisSend.h"

#include "MprisCallTimeout.h"
#include "PlayerChoice.h"
#include "nowplaying/MprisNames.h"

#include <QDBusConnectionInterface>
#include <QDBusMessage>

namespace kestrevane {

std::optional<QString> mprisMethodFor(const QString& word) {
    if (word == QLatin1StringView("togglePlayPause")) {
        return QStringLiteral("PlayPause");
    }
    if (word == QLatin1StringView("nextTrack")) {
        return QStringLiteral("Next");
    }
    if (word == QLatin1StringView("previousTrack")) {
        return QStringLiteral("Previous");
    }
    return std::nullopt;
}

std::optional<QString> sendToPlayer(const QDBusConnection& bus, const QString& method) {
    if (!bus.isConnected() || bus.interface() == nullptr) {
        return QStringLiteral("no session bus");
    }
    const QDBusReply<QStringList> names = bus.interface()->registeredServiceNames();
    const QStringList players = mpris::playerNames(names.isValid() ? names.value() : QStringList());
    std::vector<mpris::PlayerProperties> properties;
    // The players are asked one after another, so three that stay silent for the full 1000 ms hold
    // the command back about three seconds.
    for (const QString& name : players) {
        QDBusMessage call = QDBusMessage::createMethodCall(name, mpris::objectPath, mpris::propertiesInterface,
                                                           QStringLiteral("GetAll"));
        call << mpris::playerInterface;
        const QDBusMessage reply = bus.call(call, QDBus::Block, mprisCallTimeoutMs);
        QVariantMap map;
        if (reply.type() == QDBusMessage::ReplyMessage && !reply.arguments().isEmpty()) {
            reply.arguments().constFirst().value<QDBusArgument>() >> map;
        }
        // Pushed even when the call failed, then read from an empty map: the index choosePlayer
        // returns must name the same player in both lists.
        properties.push_back(mpris::readPlayerProperties(map));
    }
    const auto chosen = choosePlayer(properties);
    if (!chosen) {
        return QStringLiteral("no player");
    }
    const QDBusMessage call = QDBusMessage::createMethodCall(players[static_cast<qsizetype>(*chosen)],
                                                             mpris::objectPath, mpris::playerInterface, method);
    const QDBusMessage reply = bus.call(call, QDBus::Block, mprisCallTimeoutMs);
    // An error reply or a timeout ends here; an error without text still has to give a non-empty
    // result, since nothing means success.
    if (reply.type() != QDBusMessage::ReplyMessage) {
        return reply.errorMessage().isEmpty() ? QStringLiteral("no reply") : reply.errorMessage();
    }
    return std::nullopt;
}

} // namespace kestrevane
