#pragma once
// When a read found no device of its kind (no internal battery, no GPU), the folder listing such
// devices is looked at again only every `interval` seconds: they appear rarely while the app
// runs, and listing an empty sysfs folder, on a worker, every second is most of what such a
// sampler costs on a machine without them. Times are monotonic seconds.
#include <optional>

namespace kestrevane {

class AbsentDeviceLook {
public:
    static constexpr double interval = 10.0;

    // Whether a read is due at `now`: always while a device is there or none was looked for yet.
    bool due(double now) const
    {
        return !lookedAt_ || now >= *lookedAt_ + interval || now < *lookedAt_;
    }
    void found() { lookedAt_.reset(); }
    void absent(double now) { lookedAt_ = now; }

private:
    std::optional<double> lookedAt_; // when the last read found none
};

} // namespace kestrevane
