#pragma once
// The helper process's root: the self-test, and the service with its listener and idle exit.
#include "HelperClock.h"
#include "HelperListener.h"
#include "HelperPeerGate.h"
#include "HelperService.h"

#include "contract/MetricsSource.h"

#include <QIODevice>
#include <QObject>
#include <QStringList>
#include <QTimer>
#include <memory>

namespace kestrevane {

struct HelperSettings {
    HelperClock clock = HelperClock::system();
    QString helperVersion;           // the build's version, or "development"
    double minimumSampleInterval = 0.4;
    int idleCheckIntervalMs = 15'000;
    double idleLimitSeconds = 60;    // exit after strictly more than this without a request
    double selfTestWaitSeconds = 5;  // how long the self-test waits for the sensors
    int selfTestSliceMs = 500;
    double frameLimitSeconds = 5;    // a started request frame must be complete within this
    int frameCheckIntervalMs = 1000;
};

class HelperApplication : public QObject {
    Q_OBJECT
public:
    HelperApplication(MetricsSource& source, HelperSettings settings, QObject* parent = nullptr);
    ~HelperApplication() override;

    // Whether the exact argument "--self-test" is among `arguments` (the program name excluded).
    static bool wantsSelfTest(const QStringList& arguments);
    // The version the helper reports: `buildVersion`, or "development" when there is none.
    static QString versionText(const QString& buildVersion);

    // Samples (waiting for the sensors to be discovered, within limits), writes one JSON line to
    // `out` and returns the exit status; failures go to `err`.
    int runSelfTest(QIODevice& out, QIODevice& err);

    // Starts listening under `runtimeRoot` and the idle timer. False (with a line on `err`) when
    // the socket cannot be set up.
    bool startService(const QString& runtimeRoot, HelperPeerGate gate, QIODevice& err);
    // startService, then the event loop until the idle exit; returns the exit status.
    int runService(const QString& runtimeRoot, HelperPeerGate gate, QIODevice& err);

    // The idle timer's check: ends the service when idle for longer than the limit.
    void idleCheck();

    HelperService* service() { return service_.get(); }
    HelperListener* listener() { return listener_.get(); }

signals:
    // The service has ended with this exit status.
    void finished(int status);

private:
    MetricsSource& source_;
    HelperSettings settings_;
    std::unique_ptr<HelperService> service_;
    std::unique_ptr<HelperListener> listener_;
    QTimer idleTimer_;
    bool ended_ = false;
};

} // namespace kestrevane
