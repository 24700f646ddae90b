/*
 * Serves formatters and text widths from two hash maps. A formatter lookup holds the lock from the
 * search to the insertion, while a width miss goes back to the caller, who measures and then
 * stores the result in a second call. A flush drops the remembered system zone before it empties
 * the maps.
 */
#include "core/ClockFormatters.h"

#include "core/TimeZoneId.h"

#include <QHashFunctions>

namespace kestrevane {

ClockFormatters& ClockFormatters::shared() {
    // Never destroyed: the time-zone watch's callback may still run while the process shuts down.
    static ClockFormatters* const instance = new ClockFormatters();
    return *instance;
}

// Hashes the same fields that Key's equality compares. A field hashed but left out of the
// comparison would send equal keys to different buckets and break lookups.
std::size_t ClockFormatters::KeyHash::operator()(const Key& key) const {
    return qHashMulti(0, static_cast<int>(key.style.kind), key.style.dateTemplate, key.style.seconds, key.locale,
                      key.timeZone);
}

ClockFormatter ClockFormatters::formatter(const Style& style, const QString& locale, const QString& timeZone) {
    Key key{style, locale, timeZone};
    std::lock_guard guard(lock_);
    if (auto found = formatters_.find(key); found != formatters_.end()) {
        return found->second;
    }
    ClockFormatter built;
    switch (style.kind) {
    case Style::Kind::localizedTemplate:
        built = ClockFormatter::fromTemplate(style.dateTemplate, locale, timeZone, false);
        break;
    case Style::Kind::withoutAMPM:
        built = ClockFormatter::fromTemplate(style.dateTemplate, locale, timeZone, true);
        break;
    case Style::Kind::spoken:
        built = ClockFormatter::spoken(style.seconds, locale, timeZone);
        break;
    case Style::Kind::fixedPattern:
        built = ClockFormatter::fromPattern(style.dateTemplate, locale, timeZone);
        break;
    }
    // A formatter whose build failed is stored as well, so the same key is not tried again until
    // the next invalidate.
    formatters_.emplace(std::move(key), built);
    return built;
}

std::optional<double> ClockFormatters::cachedWidth(const QString& key) const {
    std::lock_guard guard(lock_);
    if (auto found = widths_.find(key); found != widths_.end()) {
        return found->second;
    }
    return std::nullopt;
}

void ClockFormatters::storeWidth(const QString& key, double width) {
    std::lock_guard guard(lock_);
    // Overwrites an existing entry: two threads that both missed may both measure, and the later
    // result stays.
    widths_[key] = width;
}

void ClockFormatters::invalidate() {
    // Done before the swap, so that a caller refilling the emptied caches does not pick up the old
    // zone as its key.
    forgetSystemTimeZoneId();
    // Swap the caches out under the lock and let the old formatters go after it.
    std::unordered_map<Key, ClockFormatter, KeyHash> oldFormatters;
    std::unordered_map<QString, double> oldWidths;
    {
        std::lock_guard guard(lock_);
        oldFormatters.swap(formatters_);
        oldWidths.swap(widths_);
    }
}

std::size_t ClockFormatters::formatterCount() const {
    std::lock_guard guard(lock_);
    return formatters_.size();
}

std::size_t ClockFormatters::widthCount() const {
    std::lock_guard guard(lock_);
    return widths_.size();
}

} // namespace kestrevane
