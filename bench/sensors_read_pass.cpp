// One sensors read pass over the recorded desktop tree (k10temp, amdgpu, a board chip with
// fans, two SATA drives): the work a background pass does every second tick.
#include "samplers/SMCConnection.h"
#include "samplers/SensorsSampler.h"

#include <benchmark/benchmark.h>

#include <QString>
#include <atomic>
#include <string>

namespace {

QString desktopSys()
{
    std::string here = __FILE__;
    here = here.substr(0, here.find_last_of('/'));
    return QString::fromStdString(here + "/../tests/fixtures/machines/desktop/sys");
}

void BM_SensorsReadPass(benchmark::State& state)
{
    using kestrevane::SensorsSampler;
    const auto conn = kestrevane::smc::Connection::open(desktopSys());
    if (!conn) {
        state.SkipWithError("desktop fixture not found");
        return;
    }
    std::atomic<bool> cancelled{false};
    const auto discovery = SensorsSampler::discoverSensors(conn.get(), cancelled);
    for (auto _ : state) {
        auto pass = SensorsSampler::readPass(conn.get(), discovery.named, discovery.temps, discovery.fans);
        benchmark::DoNotOptimize(pass);
    }
}
BENCHMARK(BM_SensorsReadPass);

void BM_SensorsDiscovery(benchmark::State& state)
{
    using kestrevane::SensorsSampler;
    for (auto _ : state) {
        const auto conn = kestrevane::smc::Connection::open(desktopSys());
        std::atomic<bool> cancelled{false};
        auto discovery = SensorsSampler::discoverSensors(conn.get(), cancelled);
        benchmark::DoNotOptimize(discovery);
    }
}
BENCHMARK(BM_SensorsDiscovery);

} // namespace

BENCHMARK_MAIN();
