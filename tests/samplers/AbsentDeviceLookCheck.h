#pragma once
// A sampler whose device is absent (no battery, no GPU) looks for it again every ten seconds,
// not every tick; one that appears is read from the next look on, and then every tick.
#include "HardwareSamplerSupport.h"
#include "MachineTreeCopy.h"
#include "core/MetricStore.h"

#include <QDir>
#include <functional>

#include <gtest/gtest.h>

namespace samplertest {

template <typename SamplerType>
void expectAbsentDeviceLookedForEveryTenSeconds(const char* folder, const std::function<bool(const kestrevane::MetricStore&)>& shown)
{
    using kestrevane::MetricStore;
    MachineTreeCopy tree("machines/laptop");
    const QString listed = tree.root() + QLatin1Char('/') + QLatin1String(folder);
    const QString away = listed + QStringLiteral(".away");
    ASSERT_TRUE(QDir().rename(listed, away));
    SamplerType sampler(tree.root() + QStringLiteral("/sys"));
    MetricStore store;
    store.setMonotonicNow(100);
    sampler.sample(store); // the first read is awaited
    ASSERT_FALSE(sampler.readInFlight());
    EXPECT_FALSE(shown(store));

    ASSERT_TRUE(QDir().rename(away, listed));
    store.setMonotonicNow(109.5);
    sampler.sample(store);
    EXPECT_FALSE(sampler.readInFlight()) << "looked again within ten seconds";

    store.setMonotonicNow(110);
    sampler.sample(store);
    ASSERT_TRUE(testsupport::waitUntil([&] { return !sampler.readInFlight(); }));
    EXPECT_TRUE(shown(store));
    sampler.sample(store); // present: read every tick
    EXPECT_TRUE(sampler.readInFlight());
    ASSERT_TRUE(testsupport::waitUntil([&] { return !sampler.readInFlight(); }));
}

} // namespace samplertest
