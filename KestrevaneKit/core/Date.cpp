#include "core/Date.h"

#include <chrono>
#include <cmath>

namespace kestrevane {

Date Date::fromQDateTime(const QDateTime& dateTime) {
    return fromUnix(static_cast<double>(dateTime.toMSecsSinceEpoch()) / 1000.0);
}

// The wall clock in whole milliseconds, as QDateTime reads it, without building a QDateTime.
Date Date::now() {
    const auto since = std::chrono::system_clock::now().time_since_epoch();
    return fromUnix(static_cast<double>(std::chrono::floor<std::chrono::milliseconds>(since).count()) / 1000.0);
}

QDateTime Date::toQDateTime() const {
    return QDateTime::fromMSecsSinceEpoch(static_cast<qint64>(std::llround(toUnix() * 1000.0)), Qt::UTC);
}

} // namespace kestrevane
