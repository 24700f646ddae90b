#pragma once
// One dashboard card as plain values: what it says, what it charts and which panel it opens.
#include "core/ModuleID.h"

#include <QColor>
#include <QString>

#include <optional>
#include <vector>

namespace kestrevane {

struct DashCardSpec {
    std::optional<QString> key;            // identity when two cards share a module
    ModuleID module = ModuleID::dash;      // the panel a click opens
    QString label;                         // shown upper-cased
    QString value;                         // the large figure
    QString sub;                           // one line of context
    std::optional<std::vector<double>> samples; // sparkline, oldest first; none = no sparkline
    double maxV = 1;
    double minV = 0;
    std::optional<int> slotCount = 60;        // none spreads the samples over the whole width
    std::optional<double> gauge;           // fill fraction; replaces the sparkline
    std::optional<QColor> gaugeColor;      // none = the card's tint
    std::optional<ModuleID> tint;          // module whose colour tints the card instead

    // `key` when set, else the module's raw value.
    QString identity() const;

    friend bool operator==(const DashCardSpec&, const DashCardSpec&) = default;
};

} // namespace kestrevane
