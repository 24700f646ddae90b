#pragma once
// The adapter's send mode: one transport command for the player the stream would follow.
#include <QDBusConnection>
#include <QString>

#include <optional>

namespace kestrevane {

// The MPRIS method for a command word: togglePlayPause, nextTrack or previousTrack; nothing for
// any other word.
std::optional<QString> mprisMethodFor(const QString& word);

// Calls `method` on the chosen player; an error text, or nothing on success.
std::optional<QString> sendToPlayer(const QDBusConnection& bus, const QString& method);

} // namespace kestrevane
