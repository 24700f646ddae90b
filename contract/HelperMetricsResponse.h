#pragma once
// The helper's reply to a metrics request.
#include "contract/HelperCapability.h"
#include "contract/HelperFailure.h"
#include "contract/HelperMetrics.h"

#include <QList>
#include <QString>
#include <cstdint>
#include <optional>

namespace kestrevane {

struct HelperMetricsResponse {
    std::int64_t protocolVersion = 0;
    QString helperVersion;
    QList<HelperCapability> capabilities;
    std::optional<HelperMetrics> metrics;  // absent when the request failed
    std::optional<HelperFailure> failure;  // present when the request failed

    friend bool operator==(const HelperMetricsResponse&, const HelperMetricsResponse&) = default;
};

} // namespace kestrevane
