/*
 * Turns the text reply of a fallback run into one snapshot to show. parseFallbackOutput splits the
 * reply into records and pairs them with the asked players by position, parseFallbackRecord turns
 * each into an AppResult, and chooseFallbackResult picks one of them. namedFallbackChoice then
 * swaps the generic player name for the player's own, which it recognises by comparing with the
 * texts the earlier steps produced. joinFallbackFields is the writing side of the same record
 * format.
 */
#include "nowplaying/FallbackReply.h"

#include "nowplaying/NowPlayingNumbers.h"
#include "nowplaying/NowPlayingTexts.h"

#include <QRegularExpression>

#include <algorithm>

namespace kestrevane {

QString fallbackAppName(FallbackApp app) {
    return app == FallbackApp::spotify ? QStringLiteral("Spotify") : QStringLiteral("Music");
}

QString denialMessage(FallbackApp app) {
    return QString::fromUtf8(nowplayingtexts::refusedControl).arg(fallbackAppName(app));
}

// "12,5" and " 12.5 " both give 12.5.
std::optional<double> readFallbackNumber(const QString& field) {
    QString text = field.trimmed();
    text.replace(QLatin1Char(','), QLatin1Char('.'));
    return nowplayingnumbers::readFiniteDouble(text);
}

// A separator inside a title would otherwise shift the fields after it or split the record in two.
QString joinFallbackFields(const QStringList& fields) {
    QStringList clean;
    clean.reserve(fields.size());
    for (QString field : fields) {
        field.replace(fallbackGroupSeparator, QLatin1Char(' '));
        field.replace(fallbackFieldSeparator, QLatin1Char(' '));
        clean << field;
    }
    return clean.join(fallbackFieldSeparator);
}

namespace {

// Takes an optional sign and digits only; a number too large for long long gives nothing, just
// like text.
std::optional<long long> readErrorNumber(const QString& field) {
    static const QRegularExpression pattern(QStringLiteral("^[+-]?[0-9]+$"));
    if (field.isEmpty() || !pattern.match(field).hasMatch()) {
        return std::nullopt;
    }
    bool ok = false;
    const long long value = field.toLongLong(&ok);
    return ok ? std::optional<long long>(value) : std::nullopt;
}

AppResult snapshotResult(NowPlayingSnapshot snapshot, FallbackApp app) {
    return AppResult{AppResult::Kind::snapshot, app, std::move(snapshot)};
}

} // namespace

AppResult parseFallbackRecord(const QString& record, FallbackApp app) {
    // Empty fields are kept because fields are found by position: an empty artist must not move
    // the album into its place.
    const QStringList fields = record.split(fallbackFieldSeparator, Qt::KeepEmptyParts);
    if (fields.isEmpty()) {
        return AppResult{};
    }
    const QString& tag = fields.front();
    if (tag == QLatin1StringView("NR")) {
        return AppResult{AppResult::Kind::notRunning, std::nullopt, {}};
    }
    if (tag == QLatin1StringView("ER")) {
        const auto number = fields.size() > 1 ? readErrorNumber(fields[1]) : std::nullopt;
        const QString message = fields.size() > 2 ? fields[2] : QString();
        // Either sign is enough for a refusal, the error number or the wording, so a record with
        // an unreadable number can still count as denied.
        if ((number && *number == fallbackRefusalNumber) || message.contains(QLatin1StringView("Not authorized"))) {
            return AppResult{AppResult::Kind::denied, app, {}};
        }
        // Any other error becomes a snapshot with nothing playing under the player's name, so it
        // ranks below a player with a track but above a refusal.
        NowPlayingSnapshot snapshot = NowPlayingSnapshot::nothingPlaying();
        snapshot.appName = fallbackAppName(app);
        return snapshotResult(std::move(snapshot), app);
    }
    // An "OK" record with fewer than eight fields falls through to the unreadable result at the
    // end.
    if (tag == QLatin1StringView("OK") && fields.size() >= 8) {
        NowPlayingSnapshot snapshot;
        snapshot.title = fields[2];
        snapshot.artist = fields[3];
        snapshot.album = fields[4];
        // The title alone decides whether there is a track; artist and album may be empty.
        snapshot.hasTrack = !snapshot.title.isEmpty();
        snapshot.available = true;
        snapshot.isPlaying = fields[1] == QLatin1StringView("playing");
        snapshot.positionSec = readFallbackNumber(fields[5]).value_or(0);
        const double duration = readFallbackNumber(fields[6]).value_or(0);
        // Spotify's duration comes in milliseconds, so 215000 becomes 215 seconds; the other
        // player's is already in seconds.
        snapshot.durationSec = app == FallbackApp::spotify ? duration / 1000 : duration;
        // An empty or unreadable volume leaves the snapshot's default untouched. A readable one is
        // scaled and limited: 40 gives 0.4 and 150 gives 1.0.
        if (const auto volume = readFallbackNumber(fields[7])) {
            snapshot.volume = std::clamp(*volume / 100, 0.0, 1.0);
        }
        snapshot.appName = fallbackAppName(app);
        return snapshotResult(std::move(snapshot), app);
    }
    return AppResult{};
}

std::vector<AppResult> parseFallbackOutput(const std::optional<int>& exitStatus, const QString& output,
                                           const std::vector<FallbackApp>& players) {
    if (players.empty()) {
        return {};
    }
    const std::vector<AppResult> unreadable(players.size(), AppResult{});
    if (!exitStatus || *exitStatus != 0) {
        return unreadable;
    }
    const QStringList records = output.trimmed().split(fallbackGroupSeparator, Qt::KeepEmptyParts);
    // Records carry no player name, so with a differing count no record can be matched to its
    // player and all are given up.
    if (static_cast<std::size_t>(records.size()) != players.size()) {
        return unreadable;
    }
    std::vector<AppResult> results;
    results.reserve(players.size());
    for (std::size_t i = 0; i < players.size(); ++i) {
        results.push_back(parseFallbackRecord(records[static_cast<qsizetype>(i)], players[i]));
    }
    return results;
}

// Prefers a playing track, then any track, then any snapshot, then a refusal. Within each step the
// earlier result wins, so the order of the players is the order of preference.
FallbackChoice chooseFallbackResult(const std::vector<AppResult>& results) {
    // These point into results, which outlives them; the chosen snapshot is copied into the
    // returned choice.
    std::vector<const AppResult*> snapshots;
    for (const AppResult& result : results) {
        if (result.kind == AppResult::Kind::snapshot) {
            snapshots.push_back(&result);
        }
    }
    const auto first = [&](auto predicate) -> const AppResult* {
        const auto found = std::find_if(snapshots.begin(), snapshots.end(), predicate);
        return found == snapshots.end() ? nullptr : *found;
    };
    const AppResult* chosen = first([](const AppResult* r) { return r->snapshot.isPlaying && r->snapshot.hasTrack; });
    if (chosen == nullptr) {
        chosen = first([](const AppResult* r) { return r->snapshot.hasTrack; });
    }
    if (chosen == nullptr && !snapshots.empty()) {
        chosen = snapshots.front();
    }
    if (chosen != nullptr) {
        return FallbackChoice{chosen->snapshot, chosen->app};
    }
    for (const AppResult& result : results) {
        if (result.kind == AppResult::Kind::denied && result.app) {
            NowPlayingSnapshot denied = NowPlayingSnapshot::unavailable();
            denied.unavailableReason = denialMessage(*result.app);
            return FallbackChoice{denied, std::nullopt};
        }
    }
    // With no snapshot and no refusal, one player known not to be running is enough for "nothing
    // playing". If all were unreadable, or the list is empty, the state is unavailable.
    const bool anyNotRunning = std::any_of(results.begin(), results.end(), [](const AppResult& r) {
        return r.kind == AppResult::Kind::notRunning;
    });
    return FallbackChoice{anyNotRunning ? NowPlayingSnapshot::nothingPlaying() : NowPlayingSnapshot::unavailable(),
                          std::nullopt};
}

FallbackChoice namedFallbackChoice(FallbackChoice choice, const std::vector<AppResult>& results,
                                   const std::vector<FallbackApp>& players, const std::vector<QString>& names) {
    // Gives an empty name for Spotify, for a player not in the list and for one whose name is
    // unknown; callers then leave the text as it is. The loop stops at the shorter list, so a
    // short names list is harmless.
    const auto ownName = [&](FallbackApp app) {
        if (app == FallbackApp::spotify) {
            return QString();
        }
        for (std::size_t i = 0; i < players.size() && i < names.size(); ++i) {
            if (players[i] == app) {
                return names[i].simplified();
            }
        }
        return QString();
    };
    if (choice.app) {
        const QString name = ownName(*choice.app);
        // Only the generic name is replaced; a snapshot carrying any other name keeps it.
        if (!name.isEmpty() && choice.snapshot.appName == fallbackAppName(*choice.app)) {
            choice.snapshot.appName = name;
        }
        return choice;
    }
    // A refusal names the first refusing player, as the choice does.
    const auto denied = std::find_if(results.begin(), results.end(), [](const AppResult& r) {
        return r.kind == AppResult::Kind::denied && r.app;
    });
    // The choice doesn't record which player refused, so the reason is compared with the message
    // built for the first refusing one. A reason from elsewhere stays unchanged.
    if (denied != results.end() && choice.snapshot.unavailableReason == denialMessage(*denied->app)) {
        if (const QString name = ownName(*denied->app); !name.isEmpty()) {
            choice.snapshot.unavailableReason = QString::fromUtf8(nowplayingtexts::refusedControl).arg(name);
        }
    }
    return choice;
}

} // namespace kestrevane
