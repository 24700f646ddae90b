/*
 * Answers which time zone applies, trying the TZ variable before a mutex-guarded copy of the
 * system's answer that is filled on first use and emptied on request.
 */
#include "core/TimeZoneId.h"

#include <QTimeZone>

#include <cstdlib>
#include <mutex>
#include <optional>

namespace kestrevane {

namespace {

struct KeptZone {
    std::mutex lock;
    std::optional<QString> id;
};

// Never destroyed: workers may still ask while the process shuts down.
KeptZone& keptZone() {
    static KeptZone* const kept = new KeptZone();
    return *kept;
}

} // namespace

QString currentTimeZoneId() {
    // An empty TZ counts as unset and falls through to the system zone.
    if (const char* tz = std::getenv("TZ"); tz != nullptr && *tz != '\0') {
        QString id = QString::fromLocal8Bit(tz);
        if (id.startsWith(QLatin1Char(':'))) {
            id.remove(0, 1);
        }
        return id;
    }
    KeptZone& kept = keptZone();
    const std::lock_guard guard(kept.lock);
    // An empty optional means not read yet; an empty id would still be kept.
    if (!kept.id) {
        kept.id = QString::fromUtf8(QTimeZone::systemTimeZoneId());
    }
    return *kept.id;
}

void forgetSystemTimeZoneId() {
    KeptZone& kept = keptZone();
    const std::lock_guard guard(kept.lock);
    kept.id.reset();
}

} // namespace kestrevane
