#pragma once
// A metrics source with nothing to read: every capability reports unavailable, and Now Playing is
// off. The tests build their fakes on it.
#include "contract/MetricsSource.h"

namespace kestrevane {

class UnavailableMetricsSource final : public MetricsSource {
public:
    HelperMetrics sample(double now) override;
    HelperCommandResponse perform(const HelperCommand& command) override;
    void releaseMediaInterest() override {}
    void stop() override {}
};

} // namespace kestrevane
