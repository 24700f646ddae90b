/*
 * Answers the fallback's questions and carries out its commands over D-Bus, using the MPRIS
 * interfaces of media players. poll builds one text record per player in the format FallbackReply
 * reads, and command maps a small set of command strings to method calls or a volume change. Bus
 * names are looked up again for each request, so no player state is kept between calls. Every call
 * blocks for up to callTimeoutMs, so a slow player holds up the calling thread.
 */
#include "nowplaying/MprisFallbackRunner.h"

#include "nowplaying/MprisMetadata.h"
#include "nowplaying/MprisNames.h"

#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusReply>
#include <QDBusVariant>

#include <cmath>

namespace kestrevane {

namespace {

// A failed or timed-out call gives an empty list, which callers see as no player running.
QStringList listNames(const QDBusConnection& bus) {
    QDBusMessage call = QDBusMessage::createMethodCall(QStringLiteral("org.freedesktop.DBus"),
                                                       QStringLiteral("/org/freedesktop/DBus"),
                                                       QStringLiteral("org.freedesktop.DBus"), QStringLiteral("ListNames"));
    const QDBusMessage reply = bus.call(call, QDBus::Block, MprisFallbackRunner::callTimeoutMs);
    if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().isEmpty()) {
        return {};
    }
    return reply.arguments().constFirst().toStringList();
}

// Writes up to 12 significant digits with a decimal point whatever the locale, so 215.5 becomes
// "215.5".
QString number(double value) { return QString::number(value, 'g', 12); }

} // namespace

MprisFallbackRunner::MprisFallbackRunner(const QDBusConnection& bus) : bus_(bus) {}

// Empty when no matching player is on the bus.
QString MprisFallbackRunner::busName(FallbackApp app) {
    const QStringList players = mpris::playerNames(listNames(bus_));
    return app == FallbackApp::spotify ? mpris::spotifyPlayer(players) : mpris::otherPlayer(players);
}

// Spotify is added first to keep the FallbackApp order, which later decides between equal results.
std::vector<FallbackApp> MprisFallbackRunner::runningPlayers() {
    const QStringList players = mpris::playerNames(listNames(bus_));
    std::vector<FallbackApp> running;
    if (!mpris::spotifyPlayer(players).isEmpty()) {
        running.push_back(FallbackApp::spotify);
    }
    if (!mpris::otherPlayer(players).isEmpty()) {
        running.push_back(FallbackApp::music);
    }
    return running;
}

// The Get reply wraps its value in a D-Bus variant, hence the two steps of unwrapping. Any failure
// gives an empty name, which leaves the generic one in use.
QString MprisFallbackRunner::identity(const QString& name) {
    QDBusMessage call = QDBusMessage::createMethodCall(name, mpris::objectPath, mpris::propertiesInterface,
                                                       QStringLiteral("Get"));
    call << QStringLiteral("org.mpris.MediaPlayer2") << QStringLiteral("Identity");
    const QDBusMessage reply = bus_.call(call, QDBus::Block, callTimeoutMs);
    if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().isEmpty()) {
        return {};
    }
    return reply.arguments().constFirst().value<QDBusVariant>().variant().toString();
}

// Produces "NR" when the player has no bus name, "ER" when its properties can't be fetched and
// "OK" otherwise. ownName is written only for the other player, and only if it answered.
QString MprisFallbackRunner::record(FallbackApp app, QString& ownName) {
    const QString name = busName(app);
    if (name.isEmpty()) {
        return QStringLiteral("NR");
    }
    QDBusMessage call = QDBusMessage::createMethodCall(name, mpris::objectPath, mpris::propertiesInterface,
                                                       QStringLiteral("GetAll"));
    call << mpris::playerInterface;
    const QDBusMessage reply = bus_.call(call, QDBus::Block, callTimeoutMs);
    // Spotify is called Spotify; the other player by its own name, unless it did not answer at all.
    const bool answered = reply.type() == QDBusMessage::ReplyMessage ||
                          (reply.type() == QDBusMessage::ErrorMessage &&
                           reply.errorName() != QLatin1StringView("org.freedesktop.DBus.Error.NoReply") &&
                           reply.errorName() != QLatin1StringView("org.freedesktop.DBus.Error.Timeout"));
    if (app != FallbackApp::spotify && answered) {
        ownName = identity(name);
    }
    if (reply.type() == QDBusMessage::ErrorMessage) {
        // Only AccessDenied gets the refusal number, which the reader turns into a denied result.
        // Other errors get -1 and read as nothing playing, unless their message contains "Not
        // authorized".
        const bool refused = reply.errorName() == QLatin1StringView("org.freedesktop.DBus.Error.AccessDenied");
        return joinFallbackFields({QStringLiteral("ER"),
                                   refused ? QString::number(fallbackRefusalNumber) : QStringLiteral("-1"),
                                   reply.errorMessage()});
    }
    if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().isEmpty()) {
        return joinFallbackFields({QStringLiteral("ER"), QStringLiteral("-1"), QString()});
    }
    QVariantMap properties;
    // The property map arrives still marshalled as a QDBusArgument and has to be streamed out into
    // a QVariantMap.
    reply.arguments().constFirst().value<QDBusArgument>() >> properties;
    const mpris::PlayerProperties player = mpris::readPlayerProperties(properties);
    // Spotify's length is given in milliseconds, as the reply's reader expects of it.
    const double length = player.lengthSec.value_or(0);
    // These eight fields must keep the order parseFallbackRecord indexes. The status is lowercased
    // because it is compared with "playing". A Spotify length of 215 s is sent as 215000, and a
    // volume of 0.4 as 40. An unknown position or length becomes 0, while an unknown volume stays
    // empty so the reader keeps its default.
    return joinFallbackFields({QStringLiteral("OK"), player.playbackStatus.toLower(), player.title, player.artist,
                               player.album, number(player.positionSec.value_or(0)),
                               number(app == FallbackApp::spotify ? length * 1000 : length),
                               player.volume ? number(*player.volume * 100) : QString()});
}

std::optional<FallbackRun> MprisFallbackRunner::poll(const std::vector<FallbackApp>& players) {
    // Only a missing bus connection counts as a run that could not start. Trouble with a single
    // player is told in its record, so the exit status below is 0.
    if (!bus_.isConnected()) {
        return std::nullopt;
    }
    QStringList records;
    std::vector<QString> names;
    // Each player adds one record and one name, even when not running, because both lists are
    // matched to the players by position.
    for (FallbackApp app : players) {
        QString name;
        records << record(app, name);
        names.push_back(name);
    }
    return FallbackRun{0, records.join(fallbackGroupSeparator), std::move(names)};
}

// Does nothing when the player has no bus name or the command is not one of the known strings.
void MprisFallbackRunner::command(FallbackApp app, const QString& command) {
    const QString name = busName(app);
    if (name.isEmpty()) {
        return;
    }
    static const QString volumePrefix = QStringLiteral("set sound volume to ");
    QDBusMessage call;
    if (command.startsWith(volumePrefix)) {
        bool ok = false;
        // Only a whole number is accepted: "set sound volume to 35" sends 0.35, while "35.5" is
        // dropped. The range is not limited here.
        const int percent = command.mid(volumePrefix.size()).toInt(&ok);
        if (!ok) {
            return;
        }
        call = QDBusMessage::createMethodCall(name, mpris::objectPath, mpris::propertiesInterface, QStringLiteral("Set"));
        // Set expects its value as a D-Bus variant, so the double is wrapped in QDBusVariant; a
        // bare double would give the call another signature.
        call << mpris::playerInterface << QStringLiteral("Volume")
             << QVariant::fromValue(QDBusVariant(QVariant(percent / 100.0)));
    } else {
        QString method;
        if (command == QLatin1StringView("playpause")) {
            method = QStringLiteral("PlayPause");
        } else if (command == QLatin1StringView("next track")) {
            method = QStringLiteral("Next");
        } else if (command == QLatin1StringView("previous track")) {
            method = QStringLiteral("Previous");
        } else {
            return;
        }
        call = QDBusMessage::createMethodCall(name, mpris::objectPath, mpris::playerInterface, method);
    }
    // The reply is ignored, so a refused or timed-out command goes unreported.
    bus_.call(call, QDBus::Block, callTimeoutMs);
}

} // namespace kestrevane
