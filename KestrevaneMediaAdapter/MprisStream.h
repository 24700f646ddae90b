#pragma once
// The adapter's stream mode: follows the MPRIS players on the bus through their name changes and
// property signals, and writes a line whenever what the followed player shows changes. While it
// plays, its position is asked about once a second; otherwise nothing runs between signals. A
// transport command goes to the followed player as a call that waits for no reply.
#include "nowplaying/MprisMetadata.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QObject>
#include <QTimer>

#include <functional>
#include <map>
#include <optional>

namespace kestrevane {

class MprisStream : public QObject {
    Q_OBJECT
public:
    MprisStream(const QDBusConnection& bus, std::function<void(const QByteArray&)> write);
    // Subscribes and reads the players already there; false without a bus.
    bool start();
    // Sends togglePlayPause, nextTrack or previousTrack to the followed player; false for any
    // other word. Without a player the command is dropped.
    bool command(const QString& word);

private slots:
    void onPropertiesChanged(const QDBusMessage& message);
    void onSeeked(const QDBusMessage& message);
    void onOwnerChanged(const QString& name, const QString& oldOwner, const QString& newOwner);

private:
    struct Player {
        QString owner;  // unique connection name
        QString identity; // the bus name's last part until the player's own name is read
        mpris::PlayerProperties properties;
        bool identityRead = false;
        bool identityAsked = false; // a request is on its way
    };

    void addPlayer(const QString& name, const QString& owner);
    void readAll(const QString& name);
    void askIdentity(const QString& name);
    void askPosition();
    QString playerOf(const QString& owner) const;
    // The bus name of the player the stream follows, or nothing.
    std::optional<QString> followedPlayer() const;
    void publish();

    QDBusConnection bus_;
    std::function<void(const QByteArray&)> write_;
    std::map<QString, Player> players_;  // by bus name, in name order
    QTimer positionTimer_;
    QByteArray lastLine_;
    QString artworkUrl_;
    std::optional<QByteArray> artwork_;
    std::optional<QByteArray> readerArtwork_;  // the artwork the reader holds from earlier lines
};

} // namespace kestrevane
