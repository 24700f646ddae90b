#pragma once
// The scripting fallback's reply: one record per asked player, in the order asked, separated by
// U+001D; each record's fields separated by U+001E. "NR": not running. "OK": state, title, artist,
// album, position, duration, volume in percent. "ER": error number and message. These rules read
// it, choose the result to show and word a refusal.
#include "core/NowPlayingSnapshot.h"

#include <QString>
#include <QStringList>

#include <optional>
#include <vector>

namespace kestrevane {

// The players the fallback asks, in the order they are listed, asked and preferred.
enum class FallbackApp { spotify, music };

inline constexpr QChar fallbackGroupSeparator = QChar(0x1D);
inline constexpr QChar fallbackFieldSeparator = QChar(0x1E);
// The error number of a refusal to be controlled.
inline constexpr int fallbackRefusalNumber = -1743;

QString fallbackAppName(FallbackApp app);

// The result of asking one player in one poll.
struct AppResult {
    enum class Kind { denied, snapshot, notRunning, unreadable };
    Kind kind = Kind::unreadable;
    std::optional<FallbackApp> app;  // denied and snapshot
    NowPlayingSnapshot snapshot;     // snapshot

    friend bool operator==(const AppResult&, const AppResult&) = default;
};

// The snapshot to publish and the player it came from (none for a refusal, nothing playing or
// an unreadable reply).
struct FallbackChoice {
    NowPlayingSnapshot snapshot;
    std::optional<FallbackApp> app;

    friend bool operator==(const FallbackChoice&, const FallbackChoice&) = default;
};

// One record read for its player.
AppResult parseFallbackRecord(const QString& record, FallbackApp app);
// The reply of a run for the players asked: every player unreadable when the run did not start,
// failed, or gave a different number of records.
std::vector<AppResult> parseFallbackOutput(const std::optional<int>& exitStatus, const QString& output,
                                           const std::vector<FallbackApp>& players);
FallbackChoice chooseFallbackResult(const std::vector<AppResult>& results);
QString denialMessage(FallbackApp app);
// The choice with the other player called by the name it gives itself (`names`, one per player
// in `players`, empty when unknown) instead of "Music", in its snapshot and in a refusal.
// Spotify keeps its name.
FallbackChoice namedFallbackChoice(FallbackChoice choice, const std::vector<AppResult>& results,
                                   const std::vector<FallbackApp>& players, const std::vector<QString>& names);

// A number field of an "OK" record: trimmed, decimal commas read as points, finite only.
std::optional<double> readFallbackNumber(const QString& field);
// Joins fields into a record, each separator inside a field replaced by a space first.
QString joinFallbackFields(const QStringList& fields);

} // namespace kestrevane
