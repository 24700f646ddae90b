/*
 * Keeps a table of players by bus name and turns bus signals and asynchronous replies into output
 * lines. start subscribes and fills the table; signal handlers, property replies and the position
 * timer then update an entry and call publish, which picks the player to show, runs or stops the
 * timer and writes a line if it differs from the last. Replies may arrive after a player has gone
 * or been replaced, so they are matched by name and owner before they touch the table. Commands
 * use the same choice of player as the lines.
 */
#include "MprisStream.h"

#include "AdapterLine.h"
#include "ArtworkFile.h"
#include "MprisCallTimeout.h"
#include "MprisSend.h"
#include "PlayerChoice.h"
#include "nowplaying/MprisNames.h"

#include <QDBusConnectionInterface>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QDBusVariant>

namespace kestrevane {

MprisStream::MprisStream(const QDBusConnection& bus, std::function<void(const QByteArray&)> write)
    : bus_(bus), write_(std::move(write)) {
    positionTimer_.setInterval(1000);
    positionTimer_.setTimerType(Qt::CoarseTimer);
    connect(&positionTimer_, &QTimer::timeout, this, &MprisStream::askPosition);
}

bool MprisStream::start() {
    if (!bus_.isConnected() || bus_.interface() == nullptr) {
        return false;
    }
    // Subscribed before the names are listed, so a player that appears in between is not missed;
    // one seen both ways merely has its entry built anew.
    bus_.connect(QStringLiteral("org.freedesktop.DBus"), QStringLiteral("/org/freedesktop/DBus"),
                 QStringLiteral("org.freedesktop.DBus"), QStringLiteral("NameOwnerChanged"), this,
                 SLOT(onOwnerChanged(QString,QString,QString)));
    // The empty service name takes the signal from any sender, so the handlers look the sender up
    // among the known players and ignore others.
    bus_.connect(QString(), mpris::objectPath, mpris::propertiesInterface, QStringLiteral("PropertiesChanged"), this,
                 SLOT(onPropertiesChanged(QDBusMessage)));
    bus_.connect(QString(), mpris::objectPath, mpris::playerInterface, QStringLiteral("Seeked"), this,
                 SLOT(onSeeked(QDBusMessage)));
    const QDBusReply<QStringList> names = bus_.interface()->registeredServiceNames();
    for (const QString& name : mpris::playerNames(names.isValid() ? names.value() : QStringList())) {
        const QDBusReply<QString> owner = bus_.interface()->serviceOwner(name);
        if (owner.isValid()) {
            addPlayer(name, owner.value());
        }
    }
    // The property replies have not arrived yet, so this first line shows what is known without
    // them, or an empty payload when there is no player. lastLine_ is still empty, so the line is
    // written.
    publish();
    return true;
}

void MprisStream::onOwnerChanged(const QString& name, const QString&, const QString& newOwner) {
    if (mpris::playerNames({name}).isEmpty()) {
        return;
    }
    // The entry goes even when the name only passes to a new owner: what the old process reported
    // says nothing about the new one. If :1.5 hands over to :1.9, a late reply meant for :1.5
    // fails the owner check and is dropped.
    players_.erase(name);
    if (!newOwner.isEmpty()) {
        addPlayer(name, newOwner);
    }
    publish();
}

// The entry must be stored before the two requests, since both take the owner from it and
// askIdentity does nothing for an unknown name.
void MprisStream::addPlayer(const QString& name, const QString& owner) {
    players_[name] = Player{owner, name.mid(mpris::namePrefix.size()), {}};
    readAll(name);
    askIdentity(name);
}

void MprisStream::askIdentity(const QString& name) {
    // Asked again at the player's next change while unread: a busy player can miss the call's
    // deadline, and its name would otherwise stay the bus name's last part.
    const auto player = players_.find(name);
    if (player == players_.end() || player->second.identityRead || player->second.identityAsked) {
        return;
    }
    player->second.identityAsked = true;
    const QString owner = player->second.owner;
    QDBusMessage identity = QDBusMessage::createMethodCall(name, mpris::objectPath, mpris::propertiesInterface,
                                                           QStringLiteral("Get"));
    identity << QStringLiteral("org.mpris.MediaPlayer2") << QStringLiteral("Identity");
    auto* watcher = new QDBusPendingCallWatcher(bus_.asyncCall(identity, mprisCallTimeoutMs), this);
    // The lambda holds copies of the name and owner and looks the entry up again, because the
    // entry may be erased while the call is under way. With this as context, it is not run once
    // the stream is destroyed.
    connect(watcher, &QDBusPendingCallWatcher::finished, this, [this, name, owner](QDBusPendingCallWatcher* call) {
        call->deleteLater();
        const QDBusPendingReply<QDBusVariant> reply = *call;
        const auto found = players_.find(name);
        if (found == players_.end() || found->second.owner != owner) {
            return;
        }
        found->second.identityAsked = false;
        if (!reply.isValid()) {
            // A player without the property keeps the bus name's part; only a late answer is asked again.
            const QDBusError::ErrorType error = reply.error().type();
            found->second.identityRead = error != QDBusError::NoReply && error != QDBusError::Timeout;
            return;
        }
        found->second.identityRead = true;
        const QString identity = reply.value().variant().toString();
        if (!identity.isEmpty()) {
            found->second.identity = identity;
            publish();
        }
    });
}

// Replaces the whole set of properties when the reply comes; a failed or outdated reply leaves the
// entry as it was and publishes nothing.
void MprisStream::readAll(const QString& name) {
    QDBusMessage call = QDBusMessage::createMethodCall(name, mpris::objectPath, mpris::propertiesInterface,
                                                       QStringLiteral("GetAll"));
    call << mpris::playerInterface;
    const QString owner = players_[name].owner;
    auto* watcher = new QDBusPendingCallWatcher(bus_.asyncCall(call, mprisCallTimeoutMs), this);
    connect(watcher, &QDBusPendingCallWatcher::finished, this, [this, name, owner](QDBusPendingCallWatcher* pending) {
        pending->deleteLater();
        const QDBusPendingReply<QVariantMap> reply = *pending;
        const auto found = players_.find(name);
        if (reply.isValid() && found != players_.end() && found->second.owner == owner) {
            found->second.properties = mpris::readPlayerProperties(reply.value());
            publish();
        }
    });
}

// Signals carry the sender's unique connection name, not the bus name the table is keyed by, hence
// the search by owner. If one connection owns two player names, the first in name order is
// returned. An empty result means the sender is not a known player.
QString MprisStream::playerOf(const QString& owner) const {
    for (const auto& [name, player] : players_) {
        if (player.owner == owner) {
            return name;
        }
    }
    return {};
}

void MprisStream::onPropertiesChanged(const QDBusMessage& message) {
    const QString name = playerOf(message.service());
    const QList<QVariant> arguments = message.arguments();
    if (name.isEmpty() || arguments.size() < 2 || arguments[0].toString() != mpris::playerInterface) {
        return;
    }
    askIdentity(name);
    QVariantMap changed;
    arguments[1].value<QDBusArgument>() >> changed;
    mpris::PlayerProperties& properties = players_[name].properties;
    const mpris::PlayerProperties update = mpris::readPlayerProperties(changed);
    // The signal names only what changed, so a field is taken from update only if its key was
    // sent; copying update whole would lose the others.
    if (changed.contains(QStringLiteral("PlaybackStatus"))) {
        properties.playbackStatus = update.playbackStatus;
    }
    if (changed.contains(QStringLiteral("Metadata"))) {
        // Copied first because readMetadata writes into properties. With a new track id or title
        // the old position no longer holds: 180 seconds into one song, the next starts at 0
        // instead of showing 180 until a position is read.
        const mpris::PlayerProperties previous = properties;
        mpris::readMetadata(mpris::metadataMap(changed.value(QStringLiteral("Metadata"))), properties);
        if (previous.trackId != properties.trackId || previous.title != properties.title) {
            properties.positionSec = 0;
        }
    }
    if (changed.contains(QStringLiteral("Volume"))) {
        properties.volume = update.volume;
    }
    // Comes after the metadata, so a position sent in the same signal wins over the reset to 0.
    if (changed.contains(QStringLiteral("Position"))) {
        properties.positionSec = update.positionSec;
    }
    // The third argument lists properties that changed without their new values being sent, so
    // they have to be fetched.
    if (arguments.size() > 2 && !arguments[2].toStringList().isEmpty()) {
        readAll(name);
    }
    publish();
}

void MprisStream::onSeeked(const QDBusMessage& message) {
    const QString name = playerOf(message.service());
    if (name.isEmpty() || message.arguments().isEmpty()) {
        return;
    }
    players_[name].properties.positionSec = mpris::microsecondsToSeconds(message.arguments().constFirst());
    publish();
}

// Names and properties are gathered in one pass over the map, so the chosen index fits both lists.
std::optional<QString> MprisStream::followedPlayer() const {
    std::vector<mpris::PlayerProperties> properties;
    std::vector<QString> names;
    for (const auto& [name, player] : players_) {
        names.push_back(name);
        properties.push_back(player.properties);
    }
    const auto chosen = choosePlayer(properties);
    return chosen ? std::optional<QString>(names[*chosen]) : std::nullopt;
}

bool MprisStream::command(const QString& word) {
    const auto method = mprisMethodFor(word);
    if (!method) {
        return false;
    }
    if (const auto name = followedPlayer()) {
        // Sent without waiting for a reply; its effect comes back as the player's signals.
        bus_.send(QDBusMessage::createMethodCall(*name, mpris::objectPath, mpris::playerInterface, *method));
    }
    return true;
}

// Only the player followed now is asked. If another one is followed by the time the reply comes,
// the position still goes to the player that was asked.
void MprisStream::askPosition() {
    const auto followed = followedPlayer();
    if (!followed) {
        return;
    }
    const QString name = *followed;
    QDBusMessage call = QDBusMessage::createMethodCall(name, mpris::objectPath, mpris::propertiesInterface,
                                                       QStringLiteral("Get"));
    call << mpris::playerInterface << QStringLiteral("Position");
    const QString owner = players_[name].owner;
    auto* watcher = new QDBusPendingCallWatcher(bus_.asyncCall(call, mprisCallTimeoutMs), this);
    connect(watcher, &QDBusPendingCallWatcher::finished, this, [this, name, owner](QDBusPendingCallWatcher* pending) {
        pending->deleteLater();
        const QDBusPendingReply<QDBusVariant> reply = *pending;
        const auto found = players_.find(name);
        if (reply.isValid() && found != players_.end() && found->second.owner == owner) {
            found->second.properties.positionSec = mpris::microsecondsToSeconds(reply.value().variant());
            publish();
        }
    });
}

void MprisStream::publish() {
    std::vector<mpris::PlayerProperties> properties;
    // The pointers lead into players_ and hold because the map is not changed before publish
    // returns.
    std::vector<const Player*> order;
    for (const auto& [name, player] : players_) {
        order.push_back(&player);
        properties.push_back(player.properties);
    }
    const auto chosen = choosePlayer(properties);
    const Player* player = chosen ? order[*chosen] : nullptr;
    const bool playing = player != nullptr && player->properties.playbackStatus == QLatin1StringView("Playing");
    // Started only when idle: start on a running timer begins its second again, so a player
    // sending changes every half second would keep the position from being asked.
    if (playing && !positionTimer_.isActive()) {
        positionTimer_.start();
    } else if (!playing) {
        positionTimer_.stop();
    }
    const QString artUrl = player != nullptr ? player->properties.artUrl : QString();
    // The file is read and decoded when the address changes, not for the line of each new
    // position. A failed read is also kept as no artwork until the address changes.
    if (artUrl != artworkUrl_) {
        artworkUrl_ = artUrl;
        artwork_ = artUrl.isEmpty() ? std::nullopt : readArtwork(artUrl);
    }
    // The artwork goes out only when it differs from what the reader holds, not with every
    // position line; a line without a track makes the reader drop it.
    const bool hasTrack = player != nullptr && !player->properties.title.isEmpty();
    // With a new cover the two differ and it is sent; on the next line they are equal and it is
    // left out. If the next track has no cover they differ again, and an empty member clears the
    // old one.
    const bool withArtwork = hasTrack && artwork_ != readerArtwork_;
    const QByteArray line = adapterLine(player != nullptr ? &player->properties : nullptr,
                                        player != nullptr ? player->identity : QString(), artwork_, withArtwork);
    // What the reader holds is updated only along with a line actually written, so readerArtwork_
    // keeps in step with the output.
    if (line != lastLine_) {
        lastLine_ = line;
        write_(line);
        if (!hasTrack) {
            readerArtwork_.reset();
        } else if (withArtwork) {
            readerArtwork_ = artwork_;
        }
    }
}

} // namespace kestrevane
