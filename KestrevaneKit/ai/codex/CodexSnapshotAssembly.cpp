/*
 * Reduces a rollout's events, in log order, to one limit reading and a series of usage samples,
 * then writes both into a snapshot. Readings of the main limit displace those of other limits, and
 * the samples follow the same choice so that the burn rate does not mix the two. The limit fields
 * can also be rewritten later from a reading found elsewhere, with a burn rate supplied by the
 * caller.
 */
#include "ai/codex/CodexSnapshotAssembly.h"

#include "ai/AITexts.h"

#include <algorithm>
#include <cmath>

namespace kestrevane::codex {

namespace {

bool isLimitEvent(const CodexTokenEvent& usage) {
    return (usage.primary && usage.primary->usedPercent) || (usage.secondary && usage.secondary->usedPercent);
}

// A reading without a limit ID counts as the main one.
bool isMainLimit(const CodexTokenEvent& usage) {
    return !usage.limitID || *usage.limitID == QLatin1String("codex");
}

} // namespace

std::optional<CodexLimitReading> limitReading(const CodexTokenEvent& event) {
    if (!isLimitEvent(event)) {
        return std::nullopt;
    }
    return CodexLimitReading{event.timestamp, event.planType, event.limitID, event.primary, event.secondary};
}

double burnRate(const std::vector<BurnSample>& samples) {
    if (samples.empty()) {
        return 0;
    }
    // The newest sample is found by date, as the samples need not arrive in time order.
    const BurnSample* newest = &samples.front();
    for (const BurnSample& sample : samples) {
        if (sample.date > newest->date) {
            newest = &sample;
        }
    }
    std::vector<BurnSample> window;
    for (const BurnSample& sample : samples) {
        // A different reset time means another window, whose percentages are not comparable. Two
        // absent reset times count as equal, and a sample exactly 3600 seconds old is still
        // included.
        if (sample.resetsAt == newest->resetsAt && newest->date.secondsSince(sample.date) <= 3600) {
            window.push_back(sample);
        }
    }
    if (window.size() < 2) {
        return 0;
    }
    std::stable_sort(window.begin(), window.end(),
                     [](const BurnSample& a, const BurnSample& b) { return a.date < b.date; });
    // Only rises are added up; a drop neither lowers the sum nor cancels an earlier rise. Samples
    // of 40, 46, 44 and 50 percent spread over one hour give 6 + 6 = 12 points per hour, not 10.
    double rise = 0;
    for (std::size_t i = 1; i < window.size(); ++i) {
        const double step = window[i].percent - window[i - 1].percent;
        if (step > 0) {
            rise += step;
        }
    }
    const double hours = window.back().date.secondsSince(window.front().date) / 3600.0;
    // Samples that all carry the same date span no time, so the rate is 0 instead of a division by
    // zero.
    return hours > 0 ? rise / hours : 0;
}

QString planLabel(const std::optional<QString>& planType) {
    if (!planType || planType->isEmpty()) {
        return CodexTexts::noPlan();
    }
    // "pro", "prolite" and "free" in any case read as their upper-case forms, like every other plan.
    return planType->toUpper();
}

QString ageText(double seconds) {
    // Written as a negated comparison so that NaN becomes 0 as well.
    if (!(seconds > 0)) {
        seconds = 0;
    }
    // The cap keeps the conversion to an integer in range even for infinity. Units are cut, not
    // rounded: 7300 seconds becomes 7300 / 3600 = 2, shown as hours.
    const double whole = std::trunc(std::min(seconds, 9.0e15));
    const auto n = static_cast<long long>(whole);
    if (n < 60) {
        return CodexTexts::secondsAgo(n);
    }
    if (n < 3600) {
        return CodexTexts::minutesAgo(n / 60);
    }
    if (n < 86400) {
        return CodexTexts::hoursAgo(n / 3600);
    }
    return CodexTexts::daysAgo(n / 86400);
}

void applyLimits(const std::optional<CodexLimitReading>& reading, CodexSnapshot& snapshot, Date now,
                 double burn) {
    // Clearing first keeps values of an earlier reading from surviving when the new one lacks
    // them. The two window lengths are not cleared and keep their former value unless the reading
    // supplies one.
    snapshot.usageAvailable = false;
    snapshot.hasWeeklyLimit = false;
    snapshot.sessionPct = 0;
    snapshot.weeklyPct = 0;
    snapshot.sessionResetAt.reset();
    snapshot.weeklyResetAt.reset();
    snapshot.burnPctPerHour = 0;
    snapshot.planLabel = CodexTexts::noPlan();
    snapshot.limitEventAt.reset();
    if (!reading) {
        const Date reference = snapshot.lastEventAt.value_or(now);
        snapshot.dataAge = ageText(now.secondsSince(reference));
        snapshot.stale = false;
        return;
    }
    if (reading->primary) {
        const CodexLimitWindow& primary = *reading->primary;
        if (primary.usedPercent) {
            snapshot.sessionPct = *primary.usedPercent;
            snapshot.usageAvailable = true;
        }
        if (primary.windowMinutes) {
            snapshot.sessionWindowMin = *primary.windowMinutes;
        }
        if (primary.resetsAt) {
            snapshot.sessionResetAt = Date::fromUnix(*primary.resetsAt);
        }
    }
    // Without a used percentage the secondary window is ignored as a whole, including its length
    // and reset time.
    if (reading->secondary && reading->secondary->usedPercent) {
        const CodexLimitWindow& secondary = *reading->secondary;
        snapshot.usageAvailable = true;
        snapshot.hasWeeklyLimit = true;
        snapshot.weeklyPct = *secondary.usedPercent;
        if (secondary.windowMinutes) {
            snapshot.weeklyWindowMin = *secondary.windowMinutes;
        }
        if (secondary.resetsAt) {
            snapshot.weeklyResetAt = Date::fromUnix(*secondary.resetsAt);
        }
    }
    snapshot.planLabel = planLabel(reading->planType);
    snapshot.burnPctPerHour = burn;
    // One of the three sources is always present, so the dereference below is valid.
    snapshot.limitEventAt = reading->timestamp ? reading->timestamp : (snapshot.lastEventAt ? snapshot.lastEventAt : now);
    const double age = now.secondsSince(*snapshot.limitEventAt);
    snapshot.dataAge = ageText(age);
    // Exactly 86400 seconds already reads as one day but is not yet stale.
    snapshot.stale = age > 86400;
}

std::optional<BuiltSnapshot> buildSnapshot(const std::vector<CodexEvent>& events, Date fallback, Date now,
                                           const CancellationToken* cancel) {
    const CodexTokenEvent* lastUsage = nullptr;
    std::optional<Date> lastTimestamp;
    const CodexTokenEvent* lastLimit = nullptr;
    bool previousWasMain = false;
    std::vector<BurnSample> samples;
    for (const CodexEvent& event : events) {
        if (cancel != nullptr && cancel->isCancelled()) {
            return std::nullopt;
        }
        // Model events carry no usage and play no part here.
        if (event.model || !event.usage) {
            continue;
        }
        const CodexTokenEvent& usage = *event.usage;
        lastUsage = &usage;
        if (usage.timestamp) {
            lastTimestamp = usage.timestamp;
        }
        if (!isLimitEvent(usage)) {
            continue;
        }
        const bool isMain = isMainLimit(usage);
        // Once a main reading is taken, later readings of other limits are skipped and the flag
        // stays true, so the choice never switches back.
        if (!isMain && previousWasMain) {
            continue;
        }
        // This happens only when the first main reading follows others. For the percentages 30
        // (other), 10 (main), 35 (other) and 12 (main), the samples left are 10 and 12.
        if (lastLimit != nullptr && isMain != previousWasMain) {
            samples.clear();
        }
        lastLimit = &usage;
        // A reading with only a secondary percentage can still become the last limit, but adds no
        // sample.
        if (usage.primary && usage.primary->usedPercent && usage.timestamp) {
            samples.push_back(BurnSample{*usage.timestamp, *usage.primary->usedPercent, usage.primary->resetsAt});
        }
        previousWasMain = isMain;
    }
    if (lastUsage == nullptr) {
        return std::nullopt;
    }
    BuiltSnapshot built;
    built.snapshot = CodexSnapshot::empty();
    built.snapshot.scanComplete = true;
    if (lastLimit != nullptr) {
        built.reading = limitReading(*lastLimit);
    }
    applyLimits(built.reading, built.snapshot, now, burnRate(samples));
    built.snapshot.lastEventAt = lastTimestamp ? lastTimestamp : fallback;
    return built;
}

} // namespace kestrevane::codex
