#pragma once
// Inputs the strip's tests share: the zone name of UTC and a series pushed into the store.
#include "core/HistoryKey.h"
#include "core/MetricStore.h"

#include <QString>

#include <initializer_list>

inline const QString utc = QStringLiteral("UTC");

inline void pushAll(kestrevane::MetricStore& store, kestrevane::HistoryKey key, std::initializer_list<double> values) {
    for (const double v : values) {
        store.push(key, v);
    }
}
