#pragma once
// The network panel's MetricSpec: download and upload rates, the primary interface's addresses, the
// traffic of this session and, on Wi-Fi, the link's name, band, channel and signal.
#include "core/NetSnapshot.h"
#include "panels/MetricSpec.h"

namespace kestrevane {

MetricSpec networkPanelSpec(const NetSnapshot& net);

// The third tile: the Wi-Fi network (or "Connected" when its name is hidden), else the link kind.
TileSpec networkLinkTile(bool isWiFi, const NetSnapshot& net);

} // namespace kestrevane
