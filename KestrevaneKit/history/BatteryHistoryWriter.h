#pragma once
// The battery history's writes as something quitting waits for: its final save closes the open
// unplugged period and writes battery-history.json once more.
#include "core/PendingWriter.h"

#include <QPointer>

namespace kestrevane {

class BatteryHistoryStore;

class BatteryHistoryWriter : public PendingWriter {
public:
    explicit BatteryHistoryWriter(BatteryHistoryStore& store);
    void startFinalSave() override;
    bool isFinished() const override;
    bool waitFor(int timeoutMs) override;

private:
    QPointer<BatteryHistoryStore> store_;
};

} // namespace kestrevane
