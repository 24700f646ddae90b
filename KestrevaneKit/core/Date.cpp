#include "core/Date.h"

#include <cmath>

namespace kestrevane {

Date Date::fromQDateTime(const QDateTime& dateTime) {
    return fromUnix(static_cast<double>(dateTime.toMSecsSinceEpoch()) / 1000.0);
}

Date Date::now() { return fromQDateTime(QDateTime::currentDateTimeUtc()); }

QDateTime Date::toQDateTime() const {
    return QDateTime::fromMSecsSinceEpoch(static_cast<qint64>(std::llround(toUnix() * 1000.0)), Qt::UTC);
}

} // namespace kestrevane
