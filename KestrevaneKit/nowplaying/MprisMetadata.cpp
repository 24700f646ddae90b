/*
 * Turns the loosely typed values D-Bus delivers into plain strings, seconds and optional numbers.
 * Each value first loses a variant wrapper if it has one, then is converted by the type it really
 * holds, so a missing or unconvertible member ends as empty text or no value. The Metadata map is
 * nested inside the player's properties, and both readers fill one PlayerProperties.
 */
#include "nowplaying/MprisMetadata.h"

#include <QDBusArgument>
#include <QDBusObjectPath>
#include <QDBusVariant>
#include <QStringList>

#include <cmath>

namespace kestrevane::mpris {

namespace {

QVariant unwrap(QVariant value) {
    if (value.canConvert<QDBusVariant>() && value.metaType() == QMetaType::fromType<QDBusVariant>()) {
        return value.value<QDBusVariant>().variant();
    }
    return value;
}

// A conversion can succeed and still give NaN or infinity, so ok alone is not enough.
std::optional<double> finite(const QVariant& value) {
    bool ok = false;
    const double v = unwrap(value).toDouble(&ok);
    return ok && std::isfinite(v) ? std::optional<double>(v) : std::nullopt;
}

QString textOf(const QVariant& value) {
    const QVariant v = unwrap(value);
    if (v.metaType() == QMetaType::fromType<QStringList>()) {
        return v.toStringList().join(QStringLiteral(", "));
    }
    if (v.metaType() == QMetaType::fromType<QDBusArgument>()) {
        QStringList list;
        v.value<QDBusArgument>() >> list;
        return list.join(QStringLiteral(", "));
    }
    // An object path is a type of its own rather than a string, so its text comes from path().
    if (v.metaType() == QMetaType::fromType<QDBusObjectPath>()) {
        return v.value<QDBusObjectPath>().path();
    }
    return v.toString();
}

} // namespace

std::optional<double> microsecondsToSeconds(const QVariant& value) {
    const auto micro = finite(value);
    if (!micro) {
        return std::nullopt;
    }
    // 215000000 becomes 215.0, and a negative count becomes 0.
    return std::max(0.0, *micro / 1e6);
}

QVariantMap metadataMap(const QVariant& value) {
    const QVariant v = unwrap(value);
    if (v.metaType() == QMetaType::fromType<QDBusArgument>()) {
        QVariantMap map;
        v.value<QDBusArgument>() >> map;
        return map;
    }
    return v.toMap();
}

// Assigns every field it covers, so a key the map lacks clears what `into` held before; status,
// position and volume are left alone.
void readMetadata(const QVariantMap& metadata, PlayerProperties& into) {
    into.title = textOf(metadata.value(QStringLiteral("xesam:title")));
    into.artist = textOf(metadata.value(QStringLiteral("xesam:artist")));
    into.album = textOf(metadata.value(QStringLiteral("xesam:album")));
    into.artUrl = textOf(metadata.value(QStringLiteral("mpris:artUrl")));
    into.trackId = textOf(metadata.value(QStringLiteral("mpris:trackid")));
    into.lengthSec = metadata.contains(QStringLiteral("mpris:length"))
                         ? microsecondsToSeconds(metadata.value(QStringLiteral("mpris:length")))
                         : std::nullopt;
}

PlayerProperties readPlayerProperties(const QVariantMap& properties) {
    PlayerProperties result;
    result.playbackStatus = textOf(properties.value(QStringLiteral("PlaybackStatus")));
    if (properties.contains(QStringLiteral("Metadata"))) {
        readMetadata(metadataMap(properties.value(QStringLiteral("Metadata"))), result);
    }
    // An absent position or volume stays unset, which a caller can tell apart from a real zero.
    if (properties.contains(QStringLiteral("Position"))) {
        result.positionSec = microsecondsToSeconds(properties.value(QStringLiteral("Position")));
    }
    if (properties.contains(QStringLiteral("Volume"))) {
        result.volume = finite(properties.value(QStringLiteral("Volume")));
    }
    return result;
}

} // namespace kestrevane::mpris
