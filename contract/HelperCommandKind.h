#pragma once
// What a command asks the helper to do.
#include <QString>
#include <optional>

namespace kestrevane {

enum class HelperCommandKind {
    playPause,
    next,
    previous,
    setVolume,
    setMediaInterest,
};

QString rawValue(HelperCommandKind kind);
std::optional<HelperCommandKind> helperCommandKindFromRawValue(const QString& text);

} // namespace kestrevane
