/*
 * Keeps one set of playback fields that both text commands and D-Bus calls read and change. Text
 * arrives through command() and bus calls through handleMessage(); a change that is announced is
 * stored first and then sent with changed(), so a client that reads back after the signal finds
 * the same state. Running time is not stored as it passes: position() adds the time since playing_
 * was restarted to a base value, and setPosition() and setStatus() keep the two in step.
 */
#include "FakePlayer.h"

#include <QDBusArgument>
#include <QDBusMessage>
#include <QDBusObjectPath>
#include <QDBusVariant>

#include <cstdio>

namespace {

const QString path = QStringLiteral("/org/mpris/MediaPlayer2");
const QString rootInterface = QStringLiteral("org.mpris.MediaPlayer2");
const QString playerInterface = QStringLiteral("org.mpris.MediaPlayer2.Player");
const QString propertiesInterface = QStringLiteral("org.freedesktop.DBus.Properties");

} // namespace

FakePlayer::FakePlayer(QDBusConnection bus, QString name) : bus_(std::move(bus)), name_(std::move(name)) {}

bool FakePlayer::registerOnBus() {
    // The object goes up before the name, so a client that reacts to the name appearing already
    // finds something to answer it. If the object cannot be registered, the name is not requested.
    return bus_.registerVirtualObject(path, this) &&
           bus_.registerService(QStringLiteral("org.mpris.MediaPlayer2.") + name_);
}

void FakePlayer::report(const QString& line) {
    std::printf("%s\n", line.toUtf8().constData());
    // Standard output is block-buffered when it goes to a pipe, so without the flush a program
    // waiting for this line could wait indefinitely.
    std::fflush(stdout);
}

QVariantMap FakePlayer::metadata() const {
    QVariantMap map;
    // MPRIS types the track id as an object path, so a plain string would go out with the wrong
    // D-Bus type.
    map.insert(QStringLiteral("mpris:trackid"),
               QVariant::fromValue(QDBusObjectPath(QStringLiteral("/track/%1").arg(track_))));
    if (!title_.isEmpty()) {
        map.insert(QStringLiteral("xesam:title"), title_);
    }
    if (!artist_.isEmpty()) {
        // This field is a list of strings in MPRIS, even for a single artist.
        map.insert(QStringLiteral("xesam:artist"), QStringList{artist_});
    }
    if (!album_.isEmpty()) {
        map.insert(QStringLiteral("xesam:album"), album_);
    }
    if (length_ > 0) {
        map.insert(QStringLiteral("mpris:length"), length_);
    }
    if (!artUrl_.isEmpty()) {
        map.insert(QStringLiteral("mpris:artUrl"), artUrl_);
    }
    return map;
}

QVariantMap FakePlayer::playerProperties() const {
    return {{QStringLiteral("PlaybackStatus"), status_},
            {QStringLiteral("Metadata"), metadata()},
            {QStringLiteral("Volume"), volume_},
            {QStringLiteral("Position"), position()},
            {QStringLiteral("CanControl"), true},
            {QStringLiteral("CanPlay"), true},
            {QStringLiteral("CanPause"), true},
            {QStringLiteral("CanGoNext"), true},
            {QStringLiteral("CanGoPrevious"), true}};
}

qlonglong FakePlayer::position() const {
    const bool moving = advance_ && status_ == QLatin1StringView("Playing") && playing_.isValid();
    // The timer's nanoseconds become microseconds: a base of 5000000 with two seconds played gives
    // 7000000.
    return position_ + (moving ? playing_.nsecsElapsed() / 1000 : 0);
}

void FakePlayer::setPosition(qlonglong microseconds) {
    position_ = microseconds;
    playing_.start();
}

void FakePlayer::setStatus(const QString& status) {
    // This must come before the status changes, because position() looks at the old status.
    // Pausing banks the time played so far; resuming restarts the timer, so the pause itself is
    // not counted.
    setPosition(position());
    status_ = status;
}

void FakePlayer::changed(const QVariantMap& properties) {
    QDBusMessage signal = QDBusMessage::createSignal(path, propertiesInterface, QStringLiteral("PropertiesChanged"));
    // The last argument names properties sent without a value; it is empty because the new values
    // travel in the map.
    signal << playerInterface << properties << QStringList();
    bus_.send(signal);
}

void FakePlayer::command(const QString& line) {
    const QString word = line.section(QLatin1Char(' '), 0, 0);
    // Everything after the first space stays together: "title One Two" gives "One Two". A bare
    // "title" gives an empty string, which drops the title from the metadata.
    const QString rest = line.section(QLatin1Char(' '), 1);
    if (word == QLatin1StringView("title")) {
        title_ = rest;
        ++track_;
        setPosition(0);
        changed({{QStringLiteral("Metadata"), metadata()}});
    } else if (word == QLatin1StringView("artist")) {
        artist_ = rest;
        changed({{QStringLiteral("Metadata"), metadata()}});
    } else if (word == QLatin1StringView("album")) {
        album_ = rest;
        changed({{QStringLiteral("Metadata"), metadata()}});
    } else if (word == QLatin1StringView("art")) {
        artUrl_ = rest;
        changed({{QStringLiteral("Metadata"), metadata()}});
    } else if (word == QLatin1StringView("length")) {
        length_ = rest.toLongLong();
        changed({{QStringLiteral("Metadata"), metadata()}});
    } else if (word == QLatin1StringView("position")) {
        // No signal goes out here; a client sees the new position when it next asks for it.
        setPosition(rest.toLongLong());
    } else if (word == QLatin1StringView("play") || word == QLatin1StringView("pause")) {
        setStatus(word == QLatin1StringView("play") ? QStringLiteral("Playing") : QStringLiteral("Paused"));
        changed({{QStringLiteral("PlaybackStatus"), status_}});
    } else if (word == QLatin1StringView("volume")) {
        volume_ = rest.toDouble();
        changed({{QStringLiteral("Volume"), volume_}});
    } else if (word == QLatin1StringView("deny")) {
        deny_ = true;
    } else if (word == QLatin1StringView("hold-name") || word == QLatin1StringView("give-name")) {
        holdName_ = word == QLatin1StringView("hold-name");
    } else if (word == QLatin1StringView("advance")) {
        // Restarts the timer while the position still stands still, so time already spent playing
        // does not show up as a sudden jump.
        setPosition(position());
        advance_ = true;
    }
    report(QStringLiteral("ok ") + word);
}

QString FakePlayer::introspect(const QString&) const {
    return QStringLiteral("<interface name=\"org.mpris.MediaPlayer2.Player\"/>");
}

bool FakePlayer::handleMessage(const QDBusMessage& message, const QDBusConnection& connection) {
    const QString member = message.member();
    const QString interface = message.interface();
    // Checked before anything else, so property reads are refused as well as player methods. No
    // command turns it off again.
    if (deny_) {
        connection.send(message.createErrorReply(QStringLiteral("org.freedesktop.DBus.Error.AccessDenied"),
                                                 QStringLiteral("Not authorized")));
        return true;
    }
    if (interface == propertiesInterface) {
        const QList<QVariant> args = message.arguments();
        const QString target = args.value(0).toString();
        if (member == QLatin1StringView("GetAll")) {
            QVariantMap all;
            if (target == playerInterface) {
                all = playerProperties();
            } else if (target == rootInterface) {
                all = {{QStringLiteral("Identity"), QStringLiteral("Fake Player")}};
            }
            connection.send(message.createReply(QVariant::fromValue(all)));
            return true;
        }
        if (member == QLatin1StringView("Get")) {
            const QString property = args.value(1).toString();
            // Only a single read of the name fails, and it fails at once instead of waiting;
            // GetAll still returns the name.
            if (holdName_ && target == rootInterface && property == QLatin1StringView("Identity")) {
                connection.send(message.createErrorReply(QDBusError::NoReply, QStringLiteral("No reply in time")));
                report(QStringLiteral("name held"));
                return true;
            }
            QVariant value = target == rootInterface && property == QLatin1StringView("Identity")
                                 ? QVariant(QStringLiteral("Fake Player"))
                                 : playerProperties().value(property);
            // Get returns a D-Bus variant, so the value is wrapped; GetAll's map needs no such
            // wrapping because its values are sent as variants already.
            connection.send(message.createReply(QVariant::fromValue(QDBusVariant(value))));
            return true;
        }
        if (member == QLatin1StringView("Set") && args.value(1).toString() == QLatin1StringView("Volume")) {
            // The new value arrives inside a D-Bus variant and has to be unwrapped before it can
            // be read as a number.
            volume_ = args.value(2).value<QDBusVariant>().variant().toDouble();
            connection.send(message.createReply());
            changed({{QStringLiteral("Volume"), volume_}});
            report(QStringLiteral("Volume %1").arg(volume_));
            return true;
        }
    }
    // D-Bus lets a method call leave out its interface, so an empty one is accepted too.
    if (interface == playerInterface || interface.isEmpty()) {
        if (member == QLatin1StringView("PlayPause")) {
            setStatus(status_ == QLatin1StringView("Playing") ? QStringLiteral("Paused") : QStringLiteral("Playing"));
            connection.send(message.createReply());
            changed({{QStringLiteral("PlaybackStatus"), status_}});
            report(QStringLiteral("PlayPause ") + status_);
            return true;
        }
        if (member == QLatin1StringView("Next") || member == QLatin1StringView("Previous")) {
            // Both directions count upwards, so each skip yields a fresh track id, while title and
            // artist stay as they were.
            ++track_;
            setPosition(0);
            connection.send(message.createReply());
            changed({{QStringLiteral("Metadata"), metadata()}});
            report(member);
            return true;
        }
    }
    connection.send(message.createErrorReply(QStringLiteral("org.freedesktop.DBus.Error.UnknownMethod"), member));
    // Returning true tells Qt the call was dealt with; each path has sent its own reply by then.
    return true;
}
