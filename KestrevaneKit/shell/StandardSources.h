#pragma once
// The samplers and usage services of the application, in the order the sampling loop runs them.
#include <memory>
#include <vector>

namespace kestrevane {

class Sampler;
class SamplerService;

// CPU, memory, disk, network, battery, sensors, GPU, peripheral batteries: the order of every tick.
std::vector<std::unique_ptr<Sampler>> standardSamplers();
std::unique_ptr<SamplerService> makeClaudeUsageService();
std::unique_ptr<SamplerService> makeCodexUsageService();

}  // namespace kestrevane
