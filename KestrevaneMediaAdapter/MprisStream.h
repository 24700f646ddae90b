#pragma once
// The adapter's stream mode: follows the MPRIS players on the bus through their name changes and
// property signals, and writes a line whenever what the followed player shows changes. While it
// plays, its position is asked about once a second; otherwise nothing runs between signals.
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
