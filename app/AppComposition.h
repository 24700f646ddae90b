#pragma once
// Registers the samplers and services of the application with the sampling loop, in the order
// the loop runs them.
namespace kestrevane {
class SampleCoordinator;
}

void registerSamplersAndServices(kestrevane::SampleCoordinator& coordinator);
