// One tick of the CPU, memory, disk and network samplers on this machine (with the work they hand
// to workers), and a full process listing. Goals: the four samplers' tick without a process listing under 0.3 ms; a process listing
// under 3 ms per 500 processes.
#include "core/MetricStore.h"
#include "platform/LoadAverageReader.h"
#include "platform/ProcStatReader.h"
#include "platform/ProcessListReader.h"
#include "platform/ProcessMemoryReader.h"
#include "samplers/CPUSampler.h"
#include "samplers/DiskSampler.h"
#include "samplers/MemorySampler.h"
#include "samplers/NetworkSampler.h"
#include "samplers/SensorsSamplerWork.h"

#include <QCoreApplication>
#include <QThreadPool>
#include <benchmark/benchmark.h>

#include <chrono>

using namespace kestrevane;

namespace {

double monotonicSeconds() {
    return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

// Waits for the work a tick handed to workers and delivers its results, so the timing counts
// the workers' time too.
void finishBackgroundWork() {
    QThreadPool::globalInstance()->waitForDone();
    samplerwork::hardwarePool()->waitForDone();
    QCoreApplication::sendPostedEvents();
}

template <class S>
void tickLoop(benchmark::State& state, S& sampler) {
    MetricStore store;
    store.setMonotonicNow(monotonicSeconds());
    sampler.sample(store); // baselines, topology and first listings outside the timing
    finishBackgroundWork();
    for (auto _ : state) {
        store.setMonotonicNow(monotonicSeconds());
        sampler.sample(store);
        finishBackgroundWork();
    }
}

// The CPU tick as it runs between process listings: tick counters, load, boot time.
void BM_CPUTickWithoutListing(benchmark::State& state) {
    const platform::ProcStatReader stat;
    const platform::LoadAverageReader load;
    for (auto _ : state) {
        benchmark::DoNotOptimize(stat.read());
        benchmark::DoNotOptimize(load.read());
    }
}
BENCHMARK(BM_CPUTickWithoutListing);

// The CPU sampler's tick averaged over its cadence (one listing per 15 ticks).
void BM_CPUSamplerTick(benchmark::State& state) {
    CPUSampler sampler;
    tickLoop(state, sampler);
}
BENCHMARK(BM_CPUSamplerTick);

// Memory ticks include the footprint ranking on every 5th tick.
void BM_MemorySamplerTick(benchmark::State& state) {
    MemorySampler sampler;
    tickLoop(state, sampler);
}
BENCHMARK(BM_MemorySamplerTick);

void BM_DiskSamplerTick(benchmark::State& state) {
    DiskSampler sampler;
    tickLoop(state, sampler);
}
BENCHMARK(BM_DiskSamplerTick);

void BM_NetworkSamplerTick(benchmark::State& state) {
    NetworkSampler sampler;
    tickLoop(state, sampler);
}
BENCHMARK(BM_NetworkSamplerTick);

// A full process listing (CPU time and threads of every process), per listed process count.
// The reader keeps each process's stat open between listings, as the sampler's does.
void BM_ProcessListing(benchmark::State& state) {
    platform::ProcessListReader reader;
    int listed = 0;
    for (auto _ : state) {
        const auto listing = reader.read();
        listed = listing ? listing->listed : 0;
        benchmark::DoNotOptimize(listing);
    }
    state.counters["processes"] = listed;
}
BENCHMARK(BM_ProcessListing);

// The footprint pass of the memory ranking (every process's status, kept open between passes).
void BM_ProcessFootprints(benchmark::State& state) {
    platform::ProcessMemoryReader reader;
    for (auto _ : state) benchmark::DoNotOptimize(reader.footprints());
}
BENCHMARK(BM_ProcessFootprints);

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
