#include "shell/StandardSources.h"

#include "ai/claude/ClaudeUsage.h"
#include "ai/codex/CodexUsage.h"
#include "samplers/BatterySampler.h"
#include "samplers/CPUSampler.h"
#include "samplers/DiskSampler.h"
#include "samplers/GPUSampler.h"
#include "samplers/MemorySampler.h"
#include "samplers/NetworkSampler.h"
#include "samplers/PeripheralBatterySampler.h"
#include "samplers/SensorsSampler.h"

namespace kestrevane {

std::vector<std::unique_ptr<Sampler>> standardSamplers() {
    std::vector<std::unique_ptr<Sampler>> samplers;
    samplers.push_back(std::make_unique<CPUSampler>());
    samplers.push_back(std::make_unique<MemorySampler>());
    samplers.push_back(std::make_unique<DiskSampler>());
    samplers.push_back(std::make_unique<NetworkSampler>());
    samplers.push_back(std::make_unique<BatterySampler>());
    samplers.push_back(std::make_unique<SensorsSampler>());
    samplers.push_back(std::make_unique<GPUSampler>());
    samplers.push_back(std::make_unique<PeripheralBatterySampler>());
    return samplers;
}

std::unique_ptr<SamplerService> makeClaudeUsageService() { return std::make_unique<ClaudeUsage>(); }

std::unique_ptr<SamplerService> makeCodexUsageService() { return std::make_unique<CodexUsage>(); }

}  // namespace kestrevane
