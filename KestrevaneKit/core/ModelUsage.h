#pragma once
// One model's share of usage, for the model split bar.
#include <QString>

namespace kestrevane {

struct ModelUsage {
    QString name;
    double pct = 0;     // share of all tokens, percent
    double tokens = 0;
    int colorRole = 0;  // which series colour the model is drawn in

    friend bool operator==(const ModelUsage&, const ModelUsage&) = default;
};

} // namespace kestrevane
