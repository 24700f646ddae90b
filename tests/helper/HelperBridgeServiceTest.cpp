/*
 * Checks that the helper bridge reports one fixed built-in status to the application state and
 * answers refresh requests with true. A test puts a different status into AppState first, so that
 * a publish shows up as a change. The bridge gets its state from start(); a refresh before that,
 * or after the state is gone, must still finish. Refreshes come back as futures, which the tests
 * wait for on the main thread while its event loop turns.
 */
#include "helper/HelperBridgeService.h"

#include "core/AppState.h"
#include "core/MetricStore.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QThread>
#include <memory>

using namespace kestrevane;

namespace {

HelperStatus otherStatus() {
    HelperStatus status;
    status.state = HelperConnectionState::notConnected;
    status.detail = QStringLiteral("No helper answers.");
    return status;
}

// Turns the event loop instead of blocking, because a refresh may need this thread to deliver its
// publish. After five seconds it returns false, and the caller's ASSERT stops before result()
// could block.
bool waitFor(const QFuture<bool>& future) {
    QElapsedTimer timer;
    timer.start();
    while (!future.isFinished() && timer.elapsed() < 5000) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    }
    return future.isFinished();
}

} // namespace

TEST(HelperBridgeService, ServesTheAdvancedModules) {
    HelperBridgeService bridge;
    EXPECT_EQ(bridge.modules(),
              (std::vector<ModuleID>{ModuleID::dsk, ModuleID::bat, ModuleID::sen, ModuleID::gpu, ModuleID::mus}));
}

TEST(HelperBridgeService, RefreshBeforeStartPublishesNothing) {
    AppState state(false);
    state.setHelperStatus(otherStatus());
    HelperBridgeService bridge;
    const QFuture<bool> refreshed = bridge.refreshStatus();
    ASSERT_TRUE(waitFor(refreshed));
    EXPECT_TRUE(refreshed.result());
    EXPECT_EQ(state.helperStatus(), otherStatus());
}

TEST(HelperBridgeService, StartPublishesTheBuiltInStatusAndRefreshesQuietly) {
    MetricStore store;
    AppState state(false);
    state.setHelperStatus(otherStatus());
    int changes = 0;
    QObject::connect(&state, &AppState::helperStatusChanged, [&] { ++changes; });

    HelperBridgeService bridge;
    bridge.start(store, state);
    EXPECT_EQ(changes, 1);
    EXPECT_EQ(state.helperStatus().state, HelperConnectionState::builtIn);
    EXPECT_EQ(state.helperStatus().detail, QStringLiteral("Advanced monitoring is built into this edition."));
    EXPECT_TRUE(state.helperStatus().version.isEmpty());
    EXPECT_TRUE(state.helperStatus().capabilities.isEmpty());
    EXPECT_FALSE(state.helperStatus().lastSeen.has_value());

    const QFuture<bool> refreshed = bridge.refreshStatus();
    ASSERT_TRUE(waitFor(refreshed));
    EXPECT_TRUE(refreshed.result());
    bridge.start(store, state);
    bridge.stop();
    // The refresh and the second start publish an equal status, so the count stays at the one
    // change from the first start.
    EXPECT_EQ(changes, 1);
    EXPECT_EQ(state.helperStatus(), HelperStatus::builtIn());
}

TEST(HelperBridgeService, RefreshAfterTheStateIsGoneStillAnswersTrue) {
    MetricStore store;
    auto state = std::make_unique<AppState>(false);
    HelperBridgeService bridge;
    bridge.start(store, *state);
    state.reset();
    const QFuture<bool> refreshed = bridge.refreshStatus();
    ASSERT_TRUE(waitFor(refreshed));
    EXPECT_TRUE(refreshed.result());
}

TEST(HelperBridgeService, RefreshFromAnotherThreadPublishesOnTheMainThread) {
    MetricStore store;
    AppState state(false);
    HelperBridgeService bridge;
    bridge.start(store, state);
    state.setHelperStatus(otherStatus());
    QThread* publishedOn = nullptr;
    QObject::connect(&state, &AppState::helperStatusChanged, [&] { publishedOn = QThread::currentThread(); });

    QFuture<bool> refreshed;
    std::unique_ptr<QThread> worker(QThread::create([&] { refreshed = bridge.refreshStatus(); }));
    worker->start();
    // This blocks the main thread without turning its event loop, so refreshStatus() has to return
    // without waiting for the publish. The join also makes the worker's write to refreshed visible
    // here.
    worker->wait();
    ASSERT_TRUE(waitFor(refreshed));
    EXPECT_TRUE(refreshed.result());
    EXPECT_EQ(publishedOn, QCoreApplication::instance()->thread());
    EXPECT_EQ(state.helperStatus(), HelperStatus::builtIn());
}
