#pragma once
// A per-tick sampler: reads its source into the store once a second, on the main thread.
#include "core/ModuleID.h"

#include <vector>

namespace kestrevane {

class MetricStore;

class Sampler {
public:
    virtual ~Sampler() = default;
    // The modules whose readings the sampler produces.
    virtual std::vector<ModuleID> modules() const = 0;
    // Reads the source (when due) and writes the snapshot and rings. Must return quickly: slow
    // reads run on a worker and arrive in a later tick.
    virtual void sample(MetricStore& store) = 0;
};

} // namespace kestrevane
