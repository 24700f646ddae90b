#pragma once
// What the sampling loop needs of the usage history store.
namespace kestrevane {

class MetricStore;

class UsageHistorySink {
public:
    virtual ~UsageHistorySink() = default;
    // Called once per tick after every sampler; reads the store's snapshots.
    virtual void record(const MetricStore& store) = 0;
    // Called once when the loop stops: flushes open buckets and saves.
    virtual void closeCleanly() = 0;
};

} // namespace kestrevane
