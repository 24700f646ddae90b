#pragma once
// A metrics source with nothing to read: every capability reports unavailable, and Now Playing is
// off. It stands in until the privileged metrics collector is wired in.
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
