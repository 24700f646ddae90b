// The helper's first reply over recorded machines: the battery and the GPU show in it where the
// machine has them, not "no battery" and no GPU while their first reads are still out.
#include "FakeMetricsSource.h"
#include "HelperService.h"

#include "contract/HelperCodec.h"
#include "helper/PrivilegedMetricsCollector.h"
#include "platform/MachineFixture.h"

#include <gtest/gtest.h>

using namespace kestrevane;
using helpertest::ManualClock;
using helpertest::waitUntil;

namespace {

// Runs the real collector over a recorded machine's files and returns the metrics of the very
// first reply. It uses EXPECT because gtest's ASSERT macros need a function returning void; when
// the reply can't be decoded or has no metrics, the failure is recorded and default metrics are
// returned.
HelperMetrics firstReplyOn(const char* machine) {
    PrivilegedMetricsCollectorSources sources;
    sources.root = testsupport::fixturePath(QStringLiteral("machines/%1").arg(QLatin1String(machine)));
    sources.sysRoot = testsupport::machineSys(machine);
    sources.pciIdsPath = testsupport::fixturePath(QStringLiteral("hwdata/pci.ids"));
    PrivilegedMetricsCollector collector(false, sources);
    // The clock's functions point back at this object, so it is declared before the service and
    // outlives it.
    ManualClock time;
    HelperService service(collector, time.clock(), QStringLiteral("1.0.0"));
    std::optional<QByteArray> reply;
    // The reply may come later from the event loop, which is why waitUntil() runs it.
    service.fetchMetrics([&](const QByteArray& bytes) { reply = bytes; });
    EXPECT_TRUE(waitUntil([&] { return reply.has_value(); }));
    const auto response = HelperCodec::decode<HelperMetricsResponse>(reply.value_or(QByteArray()));
    EXPECT_TRUE(response.ok()) << response.error.toStdString();
    if (!response.ok() || !response.value->metrics) return HelperMetrics{};
    return *response.value->metrics;
}

} // namespace

TEST(HelperFirstReply, ShowsTheBatteryAndTheGpuWhereTheMachineHasThem) {
    const HelperMetrics laptop = firstReplyOn("laptop");
    EXPECT_TRUE(laptop.battery.present);
    EXPECT_DOUBLE_EQ(laptop.battery.chargePct, 75.0);
    EXPECT_TRUE(laptop.gpu.coreDescription.has_value());

    // Here a missing battery is the right answer, while the GPU must already show its load and its
    // name in the first reply.
    const HelperMetrics desktop = firstReplyOn("desktop");
    EXPECT_FALSE(desktop.battery.present);
    EXPECT_EQ(desktop.gpu.utilisationAvailable, true);
    EXPECT_DOUBLE_EQ(desktop.gpu.utilisation, 37.0);
    EXPECT_EQ(desktop.gpu.coreDescription, QStringLiteral("AMD Radeon RX 6800/6800 XT / 6900 XT"));
}
