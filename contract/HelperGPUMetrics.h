#pragma once
// The GPU as the helper reports it.
#include <QString>
#include <optional>

namespace kestrevane {

struct HelperGPUMetrics {
    double utilisation = 0;
    std::optional<bool> utilisationAvailable;
    double temperatureC = 0;
    double watts = 0;
    std::optional<double> memoryInUseGB;
    std::optional<QString> coreDescription;

    friend bool operator==(const HelperGPUMetrics&, const HelperGPUMetrics&) = default;
};

} // namespace kestrevane
