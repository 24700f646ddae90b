/*
 * Forwards the wait at quitting to the store through a guarded pointer; once the store is
 * destroyed, saving does nothing and both queries report finished.
 */
#include "history/BatteryHistoryWriter.h"

#include "history/BatteryHistoryStore.h"

namespace kestrevane {

BatteryHistoryWriter::BatteryHistoryWriter(BatteryHistoryStore& store) : store_(&store) {}

void BatteryHistoryWriter::startFinalSave() {
    if (store_) {
        store_->finishForTermination();
    }
}

bool BatteryHistoryWriter::isFinished() const { return !store_ || store_->writesFinished(); }

bool BatteryHistoryWriter::waitFor(int timeoutMs) { return !store_ || store_->waitForWrites(timeoutMs); }

} // namespace kestrevane
