/*
 * Keeps one process-wide cache of clock formatters and measured text widths behind a single lock.
 * A lookup returns the cached formatter or builds and stores it, while widths are measured by the
 * caller and only stored here. Creating the shared instance also starts a time zone watch, whose
 * signal empties both caches so that later lookups build afresh.
 */
#include "strip/ClockFormatters.h"

#include "platform/TimeZoneWatch.h"

#include <QCoreApplication>
#include <QHashFunctions>
#include <QThread>

namespace kestrevane {

namespace {

// The watch lives on the application's thread, owned by the application object.
void startTimeZoneWatch() {
    // Without an application object no watch is started, and shared() doesn't try again, so the
    // application has to exist before the first call to shared().
    QCoreApplication* app = QCoreApplication::instance();
    if (app == nullptr) {
        return;
    }
    auto start = [app] {
        auto* watch = new platform::TimeZoneWatch(app);
        QObject::connect(watch, &platform::TimeZoneWatch::changed, [] { ClockFormatters::shared().invalidate(); });
    };
    // A QObject must be created on the thread its parent lives on. From another thread the work is
    // queued, and the watch begins once the application's event loop runs it.
    if (QThread::currentThread() == app->thread()) {
        start();
    } else {
        QMetaObject::invokeMethod(app, start, Qt::QueuedConnection);
    }
}

} // namespace

ClockFormatters& ClockFormatters::shared() {
    // Never destroyed: the watch's callback may still run while the process shuts down.
    static ClockFormatters* const instance = [] {
        auto* created = new ClockFormatters();
        startTimeZoneWatch();
        return created;
    }();
    return *instance;
}

std::size_t ClockFormatters::KeyHash::operator()(const Key& key) const {
    return qHashMulti(0, static_cast<int>(key.style.kind), key.style.dateTemplate, key.style.seconds, key.locale,
                      key.timeZone);
}

ClockFormatter ClockFormatters::formatter(const Style& style, const QString& locale, const QString& timeZone) {
    Key key{style, locale, timeZone};
    // The lock is held through the build, so two threads asking for the same key build it once.
    // The result is returned by value and stays usable after invalidate().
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
    // `built` is copied into the map because it is also returned; the key isn't needed again and
    // is moved.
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
    widths_[key] = width;
}

void ClockFormatters::invalidate() {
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
