#pragma once
// The dashboard's machines: the shared panel fixture machines (a laptop where every hardware
// reading is live, a machine where nothing can be read) plus what only the dashboard shows: the
// Claude Code and Codex usage, the calendar and Now Playing. The store's time is Monday
// 14 December 2026, 09:41 UTC.
#include "PanelFixtureStores.h"

#include "core/MetricStore.h"

#include <cmath>

namespace dashfixture {

inline kestrevane::Date now() { return panelfixtures::fixtureNow(); }

inline void fillLaptop(kestrevane::MetricStore& store) {
    using namespace kestrevane;
    panelfixtures::fillStore(store, panelfixtures::Machine::laptop);
    ClaudeSnapshot claude;
    claude.scanComplete = true;
    claude.tokensToday = 1234567;
    for (int i = 0; i < 38; ++i) {
        claude.sessionActivity.push_back(i % 7 == 0 ? 0 : 20 + 15 * std::sin(i * 0.4));
    }
    store.setClaude(claude);
    CodexSnapshot codex = CodexSnapshot::empty();
    codex.scanComplete = true;
    codex.usageAvailable = true;
    codex.hasWeeklyLimit = true;
    codex.weeklyPct = 72;
    codex.weeklyResetAt = now().adding(90061);
    codex.sessionPct = 30;
    codex.sessionResetAt = now().adding(3600);
    store.setCodex(codex);
    CalendarSnapshot calendar;
    calendar.authorized = true;
    calendar.events.push_back({QStringLiteral("Design review"), QStringLiteral("Room 4"), {}, 0, now().adding(7200),
                               now().adding(10800), false});
    store.setCalendar(calendar);
    NowPlayingSnapshot playing = NowPlayingSnapshot::nothingPlaying();
    playing.hasTrack = true;
    playing.title = QStringLiteral("Windowlicker");
    playing.artist = QStringLiteral("Aphex Twin");
    playing.isPlaying = true;
    store.setNowPlaying(playing);
}

inline void fillUnavailable(kestrevane::MetricStore& store) {
    using namespace kestrevane;
    panelfixtures::fillStore(store, panelfixtures::Machine::unavailable);
    store.setNowPlaying(NowPlayingSnapshot::unavailable());
}

} // namespace dashfixture
