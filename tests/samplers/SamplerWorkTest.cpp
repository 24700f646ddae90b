// A sampler's first read awaited for a bounded time: applied once, before the call returns when
// it is quick, from the event loop when it is late, and never for an owner that is gone.
#include "HardwareSamplerSupport.h"

#include "samplers/SensorsSamplerWork.h"

#include <QObject>
#include <gtest/gtest.h>

#include <future>
#include <memory>

using namespace kestrevane;

TEST(SamplerWork, AQuickFirstReadIsAppliedBeforeTheCallReturnsAndOnlyOnce)
{
    QObject owner;
    std::vector<int> applied;
    samplerwork::runInBackgroundAwaiting(&owner, [] { return 7; }, [&](int value) { applied.push_back(value); }, 5000);
    EXPECT_EQ(applied, std::vector<int>{7});
    samplerwork::hardwarePool()->waitForDone();
    QCoreApplication::sendPostedEvents();
    QCoreApplication::processEvents();
    EXPECT_EQ(applied, std::vector<int>{7});
}

TEST(SamplerWork, ALateFirstReadIsNotWaitedForAndArrivesLater)
{
    for (const bool ownerStays : {true, false}) {
        auto owner = std::make_unique<QObject>();
        auto release = std::make_shared<std::promise<void>>();
        std::shared_future<void> released = release->get_future().share();
        int applied = 0;
        samplerwork::runInBackgroundAwaiting(
            owner.get(), [released] { released.wait(); return 1; }, [&](int) { ++applied; }, 20);
        EXPECT_EQ(applied, 0); // the call gave up waiting
        if (!ownerStays) owner.reset();
        release->set_value();
        samplerwork::hardwarePool()->waitForDone();
        QCoreApplication::sendPostedEvents();
        QCoreApplication::processEvents();
        EXPECT_EQ(applied, ownerStays ? 1 : 0) << ownerStays;
    }
}
