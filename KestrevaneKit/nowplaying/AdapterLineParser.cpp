/*
 * Reads one line of JSON into a snapshot of what is playing, accepting several spellings for most
 * fields and both wrapped and bare objects. parseAdapterUpdate() does the work: it rejects lines
 * that are not updates, fills the fields through the small readers below and notes whether the
 * line mentioned artwork at all. withHeldArtwork() uses that note to carry a picture over from an
 * earlier line, with the caller keeping the held bytes between calls. parseAdapterLine() returns
 * the snapshot alone.
 */
#include "nowplaying/AdapterLineParser.h"

#include "nowplaying/NowPlayingNumbers.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QJsonParseError>
#include <QString>

#include <algorithm>
#include <cmath>
#include <initializer_list>

namespace kestrevane {

namespace {

using Names = std::initializer_list<const char*>;

// The order of the names is their priority. An empty string counts as missing, so an empty
// "appName" still lets "clientDisplayName" answer.
QString text(const QJsonObject& payload, Names names) {
    for (const char* name : names) {
        const QJsonValue value = payload.value(QLatin1StringView(name));
        if (value.isString() && !value.toString().isEmpty()) {
            return value.toString();
        }
    }
    return {};
}

// Takes numbers, booleans as 1 or 0, and numbers written as text. Null, arrays, objects and values
// that are not finite give nothing.
std::optional<double> number(const QJsonValue& value) {
    if (value.isBool()) {
        return value.toBool() ? 1.0 : 0.0;
    }
    if (value.isDouble()) {
        const double v = value.toDouble();
        return std::isfinite(v) ? std::optional<double>(v) : std::nullopt;
    }
    if (value.isString()) {
        return nowplayingnumbers::readFiniteDouble(value.toString());
    }
    return std::nullopt;
}

// A name that is present but unreadable does not end the search: with "elapsedTime" null and
// "position" 12 the result is 12.
std::optional<double> number(const QJsonObject& payload, Names names) {
    for (const char* name : names) {
        if (const auto value = number(payload.value(QLatin1StringView(name)))) {
            return value;
        }
    }
    return std::nullopt;
}

// Text counts only in the four exact spellings below; "True" or "yes" gives nothing, which lets
// the caller try its next name.
std::optional<bool> flag(const QJsonValue& value) {
    if (value.isBool()) {
        return value.toBool();
    }
    if (value.isDouble()) {
        const double v = value.toDouble();
        return std::isnan(v) ? std::nullopt : std::optional<bool>(v != 0);
    }
    if (value.isString()) {
        const QString s = value.toString();
        if (s == QLatin1StringView("true") || s == QLatin1StringView("1")) {
            return true;
        }
        if (s == QLatin1StringView("false") || s == QLatin1StringView("0")) {
            return false;
        }
    }
    return std::nullopt;
}

// The first readable flag decides, even when it is false: "playing" false with a "playbackRate" of
// 1 is not playing. The rate is asked only when neither flag can be read.
bool playing(const QJsonObject& payload) {
    for (const char* name : {"playing", "isPlaying"}) {
        if (const auto value = flag(payload.value(QLatin1StringView(name)))) {
            return *value;
        }
    }
    const auto rate = number(payload, {"playbackRate", "kMRMediaRemoteNowPlayingInfoPlaybackRate"});
    return rate && *rate > 0;
}

std::optional<QByteArray> artwork(const QJsonObject& payload) {
    // The first non-empty text is the artwork's Base64; when it does not decode, the other names are
    // not tried.
    for (const char* name : {"artworkData", "artwork", "artworkBase64"}) {
        const QJsonValue value = payload.value(QLatin1StringView(name));
        if (!value.isString() || value.toString().isEmpty()) {
            continue;
        }
        auto decoded = QByteArray::fromBase64Encoding(value.toString().toLatin1(),
                                                      QByteArray::AbortOnBase64DecodingErrors);
        // Characters outside Latin-1 turn into '?', which the strict decoder refuses.
        if (decoded && !decoded.decoded.isEmpty()) {
            return decoded.decoded;
        }
        break;
    }
    // Artwork may also come as an array of byte values, under this one name only.
    const QJsonValue array = payload.value(QLatin1StringView("artworkData"));
    if (!array.isArray() || array.toArray().isEmpty()) {
        return std::nullopt;
    }
    QByteArray bytes;
    for (const QJsonValue& element : array.toArray()) {
        // One element that is not a whole number discards the entire picture rather than leaving a
        // hole in it.
        if (!element.isDouble()) {
            return std::nullopt;
        }
        const double v = element.toDouble();
        if (!std::isfinite(v) || std::trunc(v) != v) {
            return std::nullopt;
        }
        // Converting a double beyond the integer's range is undefined in C++, so the value passes
        // through clampedInteger() first. Only the lowest eight bits become the byte.
        bytes.append(static_cast<char>(static_cast<unsigned long long>(nowplayingnumbers::clampedInteger(v)) & 0xFFU));
    }
    return bytes;
}

// Keeps unrelated JSON objects from being read as a snapshot. The "payload" key is enough by
// itself, so an empty payload still counts and yields a snapshot without a track.
bool isUpdate(const QJsonObject& root, const QJsonObject& payload) {
    if (root.contains(QLatin1StringView("payload"))) {
        return true;
    }
    for (const char* name : {"title", "artist", "album", "duration", "elapsedTime", "position", "playbackRate",
                             "playing", "isPlaying", "bundleIdentifier", "artworkData"}) {
        if (payload.contains(QLatin1StringView(name))) {
            return true;
        }
    }
    return false;
}

} // namespace

std::optional<NowPlayingSnapshot> parseAdapterLine(QStringView line) {
    auto update = parseAdapterUpdate(line);
    return update ? std::optional<NowPlayingSnapshot>(std::move(update->snapshot)) : std::nullopt;
}

// Without a track both the held picture and the snapshot's are dropped. A line that names artwork
// replaces the held picture, even with nothing when the artwork was null or did not decode. A line
// that does not mention artwork gets the held one. Lines must therefore pass through in the order
// they arrived, with the same `held`.
NowPlayingSnapshot withHeldArtwork(AdapterUpdate update, std::optional<QByteArray>& held) {
    if (!update.snapshot.hasTrack) {
        held.reset();
        update.snapshot.artworkPNG.reset();
    } else if (update.namesArtwork) {
        held = update.snapshot.artworkPNG;
    } else {
        update.snapshot.artworkPNG = held;
    }
    // A member of a parameter is not moved implicitly on return; without std::move the snapshot
    // and its picture would be copied.
    return std::move(update.snapshot);
}

std::optional<AdapterUpdate> parseAdapterUpdate(QStringView line) {
    const QStringView trimmed = line.trimmed();
    if (trimmed.isEmpty()) {
        return std::nullopt;
    }
    QJsonParseError error{};
    const QJsonDocument document = QJsonDocument::fromJson(trimmed.toUtf8(), &error);
    if (error.error != QJsonParseError::NoError || !document.isObject()) {
        return std::nullopt;
    }
    const QJsonObject root = document.object();
    const QJsonValue payloadMember = root.value(QLatin1StringView("payload"));
    // When "payload" is missing or is not an object, the fields are looked for at the top level.
    const QJsonObject payload = payloadMember.isObject() ? payloadMember.toObject() : root;
    if (!isUpdate(root, payload)) {
        return std::nullopt;
    }

    NowPlayingSnapshot snapshot;
    snapshot.title = text(payload, {"title", "kMRMediaRemoteNowPlayingInfoTitle"});
    snapshot.artist = text(payload, {"artist", "kMRMediaRemoteNowPlayingInfoArtist"});
    snapshot.album = text(payload, {"album", "kMRMediaRemoteNowPlayingInfoAlbum"});
    snapshot.appName = text(payload, {"appName", "clientDisplayName", "displayName", "bundleIdentifier",
                                      "parentApplicationBundleIdentifier", "clientBundleIdentifier"});
    snapshot.durationSec = number(payload, {"duration", "kMRMediaRemoteNowPlayingInfoDuration"}).value_or(0);
    snapshot.positionSec =
        number(payload, {"elapsedTime", "position", "kMRMediaRemoteNowPlayingInfoElapsedTime"}).value_or(0);
    snapshot.isPlaying = playing(payload);
    // A line without a readable volume leaves the snapshot's default in place, while a missing
    // duration or position becomes 0. A volume of 1.4 is stored as 1.
    if (const auto volume = number(payload, {"volume"})) {
        snapshot.volume = std::clamp(*volume, 0.0, 1.0);
    }
    snapshot.artworkPNG = artwork(payload);
    // The title alone decides: a line with only an artist counts as having no track, and
    // withHeldArtwork() then drops the held picture.
    snapshot.hasTrack = !snapshot.title.isEmpty();
    snapshot.available = true;
    // Tests for the key, not for a picture that decoded, so that "artwork": null can clear a held
    // picture while a line that only moves the position keeps it.
    bool namesArtwork = false;
    for (const char* name : {"artworkData", "artwork", "artworkBase64"}) {
        namesArtwork = namesArtwork || payload.contains(QLatin1StringView(name));
    }
    return AdapterUpdate{std::move(snapshot), namesArtwork};
}

} // namespace kestrevane
