#include "core/TimeZoneId.h"

#include <QTimeZone>

#include <cstdlib>

namespace kestrevane {

QString currentTimeZoneId() {
    if (const char* tz = std::getenv("TZ"); tz != nullptr && *tz != '\0') {
        QString id = QString::fromLocal8Bit(tz);
        if (id.startsWith(QLatin1Char(':'))) {
            id.remove(0, 1);
        }
        return id;
    }
    return QString::fromUtf8(QTimeZone::systemTimeZoneId());
}

} // namespace kestrevane
