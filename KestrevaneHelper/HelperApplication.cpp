/*
 * Runs the helper process in one of two ways. The self-test samples until discovery ends or the
 * time is up, then writes one encoded response. The service way builds the HelperService first and
 * then the listener, which holds a reference to it, and lets a repeating timer look for idleness.
 * idleCheck sets ended_, and runService reads it after the event loop to tell an idle exit from
 * any other end. The metrics source is only borrowed, so it must outlive this object.
 */
#include "HelperApplication.h"

#include "helper/HelperTexts.h"

#include "contract/HelperCapability.h"
#include "contract/HelperCodec.h"
#include "contract/KestrevaneHelperContract.h"

#include <QCoreApplication>
#include <QEventLoop>

namespace kestrevane {
namespace {

void writeLine(QIODevice& device, const QByteArray& line) {
    device.write(line);
    device.write("\n");
}

} // namespace

HelperApplication::HelperApplication(MetricsSource& source, HelperSettings settings, QObject* parent)
    : QObject(parent), source_(source), settings_(std::move(settings)) {
    // Only configured here; startService starts it, so a self-test run has no idle check.
    idleTimer_.setInterval(settings_.idleCheckIntervalMs);
    connect(&idleTimer_, &QTimer::timeout, this, &HelperApplication::idleCheck);
}

HelperApplication::~HelperApplication() {
    // Connections tell the service when they close, so the listener goes first.
    listener_.reset();
    service_.reset();
}

bool HelperApplication::wantsSelfTest(const QStringList& arguments) {
    return arguments.contains(QStringLiteral("--self-test"), Qt::CaseSensitive);
}

QString HelperApplication::versionText(const QString& buildVersion) {
    return buildVersion.isEmpty() ? QStringLiteral("development") : buildVersion;
}

int HelperApplication::runSelfTest(QIODevice& out, QIODevice& err) {
    const auto& clock = settings_.clock;
    HelperMetrics sample = source_.sample(clock.wallSeconds());
    // Counted from after the first sample, so the time that one takes does not shorten the wait.
    const double deadline = clock.monotonicSeconds() + settings_.selfTestWaitSeconds;
    // With the default 5 s wait and 500 ms slices this takes about ten more samples at most.
    // Running out of time is not a failure: the last sample is written as it stands.
    while (clock.monotonicSeconds() < deadline) {
        // Discovery over (with the first reading in, where it found sensors): nothing more will
        // come, also on a machine where it found none.
        if (!sample.sensors.discovering.value_or(false)) {
            // A sample without the discovering flag also ends the wait, since a missing value is
            // read as false.
            break;
        }
        // Let the results that samplers hand back to the main thread arrive.
        QEventLoop slice;
        QTimer::singleShot(settings_.selfTestSliceMs, &slice, &QEventLoop::quit);
        slice.exec();
        sample = source_.sample(clock.wallSeconds());
    }

    // This list is fixed and does not depend on what the sample holds.
    const QList<HelperCapability> capabilities{HelperCapability::diskIO, HelperCapability::detailedBattery,
                                               HelperCapability::temperatures, HelperCapability::fans,
                                               HelperCapability::gpuUtilisation};
    const HelperMetricsResponse response{KestrevaneHelperContract::protocolVersion, QStringLiteral("self-test"),
                                         capabilities, sample, std::nullopt};
    const auto encoded = HelperCodec::encode(response);
    int status = 0;
    if (encoded) {
        out.write(*encoded.value);
        out.write("\n");
    } else {
        writeLine(err, QByteArray(helpertexts::selfTestFailed) + encoded.error.toUtf8());
        status = 1;
    }
    source_.stop();
    return status;
}

bool HelperApplication::startService(const QString& runtimeRoot, HelperPeerGate gate, QIODevice& err) {
    service_ = std::make_unique<HelperService>(source_, settings_.clock, settings_.helperVersion,
                                               settings_.minimumSampleInterval);
    listener_ = std::make_unique<HelperListener>(
        *service_, std::move(gate),
        HelperFrameDeadline{settings_.clock.monotonicSeconds, settings_.frameLimitSeconds, settings_.frameCheckIntervalMs});
    QString error;
    if (!listener_->start(runtimeRoot, &error)) {
        writeLine(err, QByteArray(helpertexts::cannotListen) + error.toUtf8());
        listener_.reset();
        return false;
    }
    // Started only once the socket is listening, so a failed start leaves no timer running.
    idleTimer_.start();
    return true;
}

int HelperApplication::runService(const QString& runtimeRoot, HelperPeerGate gate, QIODevice& err) {
    if (!startService(runtimeRoot, std::move(gate), err)) {
        return 1;
    }
    // Queued, so exit runs from the event loop after idleCheck has returned, with the status that
    // finished carries.
    connect(this, &HelperApplication::finished, QCoreApplication::instance(), &QCoreApplication::exit,
            Qt::QueuedConnection);
    QCoreApplication::exec();
    // The result of exec is not used. Only idleCheck sets ended_, so a loop that was quit for
    // another reason gives status 1.
    if (ended_) {
        return 0;
    }
    writeLine(err, helpertexts::runLoopEnded);
    return 1;
}

// The limit is only tested when the timer fires, so the exit can come up to one interval late.
// With the defaults, an idle time of exactly 60 s stays, and the next check about 15 s later ends
// the service.
void HelperApplication::idleCheck() {
    if (ended_ || !service_ || service_->activity().idleSeconds() <= settings_.idleLimitSeconds) {
        return;
    }
    ended_ = true;
    idleTimer_.stop();
    listener_.reset();  // closes the socket and removes its file
    // service_ is kept until the destructor: connections destroyed with the listener have just
    // reported to it.
    source_.stop();
    emit finished(0);
}

} // namespace kestrevane
