#pragma once
// The data state of a menu-bar readout.

namespace kestrevane {

enum class StripAvailability {
    live,        // current readings
    loading,     // no reading yet
    stale,       // the last readings are shown and are known to be old
    unavailable, // nothing can be shown
};

} // namespace kestrevane
