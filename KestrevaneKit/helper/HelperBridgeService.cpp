/*
 * Publishes one fixed helper status to the application state, once when started and again for each
 * refresh. The state is held weakly, so a refresh after it is destroyed changes nothing yet still
 * completes its future.
 */
#include "helper/HelperBridgeService.h"

#include "core/AppState.h"
#include "core/MetricStore.h"

#include <QMetaObject>
#include <QPromise>
#include <QThread>
#include <memory>

namespace kestrevane {

HelperBridgeService::HelperBridgeService(QObject* parent)
    : QObject(parent), modules_{ModuleID::dsk, ModuleID::bat, ModuleID::sen, ModuleID::gpu, ModuleID::mus} {}

HelperBridgeService::~HelperBridgeService() = default;

std::vector<ModuleID> HelperBridgeService::modules() const { return modules_; }

void HelperBridgeService::start(MetricStore& store, AppState& state) {
    if (pollingTask_) {
        return;
    }
    store_ = &store;
    appState_ = &state;
    if (disconnectTask_) {
        disconnectTask_->cancel();
        disconnectTask_.reset();
    }
    state.setHelperStatus(HelperStatus::builtIn());
}

void HelperBridgeService::stop() {
    if (pollingTask_) {
        pollingTask_->cancel();
        pollingTask_.reset();
    }
}

QFuture<bool> HelperBridgeService::refreshStatus() {
    // Shared, because QPromise can only be moved while the queued call needs a functor it can
    // copy.
    auto promise = std::make_shared<QPromise<bool>>();
    QFuture<bool> future = promise->future();
    promise->start();
    const auto finish = [this, promise] {
        publish();
        promise->addResult(true);
        promise->finish();
    };
    // On the bridge's own thread the work runs at once: a queued call would wait for the event
    // loop, and a caller blocking on the future there would never see it finish.
    if (QThread::currentThread() == thread()) {
        finish();
    } else {
        QMetaObject::invokeMethod(this, finish, Qt::QueuedConnection);
    }
    return future;
}

void HelperBridgeService::publish() {
    if (appState_) {
        appState_->setHelperStatus(HelperStatus::builtIn());
    }
}

} // namespace kestrevane
