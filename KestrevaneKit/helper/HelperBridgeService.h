#pragma once
// The application's side of the privileged helper. This edition samples every reading itself, so
// the bridge never connects: it publishes the status that says advanced monitoring is built in,
// and answers every refresh the same way.
#include "core/HelperStatus.h"
#include "core/ModuleID.h"
#include "core/SamplerService.h"

#include <QFuture>
#include <QObject>
#include <QPointer>
#include <optional>
#include <vector>

namespace kestrevane {

class AppState;
class MetricStore;

class HelperBridgeService : public QObject, public SamplerService {
    Q_OBJECT
public:
    explicit HelperBridgeService(QObject* parent = nullptr);
    ~HelperBridgeService() override;

    // The modules whose advanced readings a helper would supply: dsk, bat, sen, gpu, mus.
    std::vector<ModuleID> modules() const override;
    // Keeps the two (weakly) and publishes the built-in status. Main thread.
    void start(MetricStore& store, AppState& state) override;
    // Ends polling; the published status stays. Main thread.
    void stop() override;

    // Publishes the built-in status again when the state given to start still exists, and
    // resolves to true in every case. May be called from any thread; the work runs on the
    // bridge's (main) thread.
    QFuture<bool> refreshStatus();

private:
    void publish();

    const std::vector<ModuleID> modules_;
    QPointer<MetricStore> store_;
    QPointer<AppState> appState_;
    // A connecting bridge would poll and disconnect through these; this edition never starts either.
    std::optional<QFuture<void>> pollingTask_;
    std::optional<QFuture<void>> disconnectTask_;
};

} // namespace kestrevane
