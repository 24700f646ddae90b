#pragma once
// The media adapter's line format: one JSON object per line, either the reading itself or an
// envelope whose "payload" member holds it. Every update is a whole snapshot: a field whose members
// are absent takes its default, whatever an earlier line said.
#include "core/NowPlayingSnapshot.h"

#include <QStringView>

#include <optional>

namespace kestrevane {

// The snapshot a line describes; nothing for a line that is empty, not JSON, not an object or
// not an update. Numbers are kept only when finite, so a parsed snapshot always equals itself.
std::optional<NowPlayingSnapshot> parseAdapterLine(QStringView line);

} // namespace kestrevane
