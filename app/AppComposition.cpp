/*
 * Creates the application's samplers and the two AI usage readers and hands them to the
 * coordinator, samplers first. Each object is passed as a temporary unique_ptr, so no pointer to
 * it stays behind here.
 */
#include "AppComposition.h"

#include "ai/claude/ClaudeUsage.h"
#include "ai/codex/CodexUsage.h"
#include "core/SampleCoordinator.h"
#include "samplers/BatterySampler.h"
#include "samplers/CPUSampler.h"
#include "samplers/DiskSampler.h"
#include "samplers/GPUSampler.h"
#include "samplers/MemorySampler.h"
#include "samplers/NetworkSampler.h"
#include "samplers/PeripheralBatterySampler.h"
#include "samplers/SensorsSampler.h"

#include <memory>

using namespace kestrevane;

// Meant to be called once for each coordinator, as another call would pass it a second set of new
// objects. The order of the statements is the order of registration, so a new sampler's place in
// the list matters.
void registerSamplersAndServices(SampleCoordinator& coordinator) {
    coordinator.registerSampler(std::make_unique<CPUSampler>());
    coordinator.registerSampler(std::make_unique<MemorySampler>());
    coordinator.registerSampler(std::make_unique<DiskSampler>());
    coordinator.registerSampler(std::make_unique<NetworkSampler>());
    coordinator.registerSampler(std::make_unique<BatterySampler>());
    coordinator.registerSampler(std::make_unique<SensorsSampler>());
    coordinator.registerSampler(std::make_unique<GPUSampler>());
    coordinator.registerSampler(std::make_unique<PeripheralBatterySampler>());
    // Calendar and Now Playing join here, before the usage readers, when they exist.
    coordinator.registerService(std::make_unique<ClaudeUsage>());
    coordinator.registerService(std::make_unique<CodexUsage>());
}
