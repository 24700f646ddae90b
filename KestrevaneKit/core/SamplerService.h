#pragma once
// A long-running source with its own rhythm (timers, worker tasks, processes). The sampling loop
// only starts it before the first tick and stops it at the end.
#include "core/ModuleID.h"

#include <vector>

namespace kestrevane {

class AppState;
class MetricStore;

class SamplerService {
public:
    virtual ~SamplerService() = default;
    virtual std::vector<ModuleID> modules() const = 0;
    // Begins the service's work, which writes the store (and for some the state) on the main
    // thread from then on. Services keep the two through QPointer, not ownership.
    virtual void start(MetricStore& store, AppState& state) = 0;
    // Ends all of it; afterwards the service writes nothing more.
    virtual void stop() = 0;
};

} // namespace kestrevane
