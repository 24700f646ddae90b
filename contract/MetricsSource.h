#pragma once
// What the helper samples and commands: the privileged metrics collector, or a stand-in.
// Every operation is called on the main thread only.
#include "contract/HelperCommand.h"
#include "contract/HelperCommandResponse.h"
#include "contract/HelperMetrics.h"

namespace kestrevane {

class MetricsSource {
public:
    virtual ~MetricsSource() = default;

    // Samples every source once and returns the record, stamped `sampledAt` = `now` (wall-clock
    // seconds since 1970). The helper already limits sampling to once per 0.4 s on a monotonic
    // clock, so a source need not cache.
    virtual HelperMetrics sample(double now) = 0;
    // Carries out a media command.
    virtual HelperCommandResponse perform(const HelperCommand& command) = 0;
    // Drops the media interest that clients raised; called when the last client disconnects.
    virtual void releaseMediaInterest() = 0;
    // Stops whatever the source started; called once before the helper exits.
    virtual void stop() = 0;
};

} // namespace kestrevane
