#pragma once
// What the sampling loop needs of the battery history store: one record per tick. The store says
// when what it holds changed, so views that show it (the strip's runtime estimate) can redraw.
#include "core/BatterySnapshot.h"
#include "core/Date.h"

#include <QObject>

namespace kestrevane {

class BatteryHistorySink : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;
    ~BatteryHistorySink() override = default;
    // Called once per tick with the tick's battery reading and time, before the drain update.
    virtual void record(const BatterySnapshot& battery, const Date& now) = 0;

signals:
    // What the store holds changed (its periods, health points, open period, loading or message).
    void changed();
};

} // namespace kestrevane
