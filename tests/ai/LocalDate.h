#pragma once
// A wall-clock time in the test's pinned local zone.
#include "core/Date.h"

#include <QDateTime>

inline kestrevane::Date local(int y, int m, int d, int h = 0, int min = 0, int s = 0) {
    return kestrevane::Date::fromQDateTime(QDateTime(QDate(y, m, d), QTime(h, min, s), Qt::LocalTime));
}
