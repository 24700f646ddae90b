/*
 * Runs one child process and turns its output into snapshots. Bytes go from readOutput through the
 * line accumulator, the parser and the held artwork to the snapshot sink, while send passes
 * command lines the other way. A line sent while the child is stopped is parked in heldLine_ until
 * sendHeld finds the child running again. Once terminate sets terminated_, only the done sink may
 * still be called, and finish lets it fire once.
 */
#include "nowplaying/AdapterStream.h"

#include "nowplaying/AdapterLineParser.h"

#include <QFile>
#include <QTimer>

namespace kestrevane {

namespace {

// How long an adapter asked to end may take before it is killed.
constexpr int terminateGraceMs = 2000;

} // namespace

AdapterStream::AdapterStream(QString program, QStringList arguments, Sinks sinks)
    : program_(std::move(program)), arguments_(std::move(arguments)), sinks_(std::move(sinks)) {}

// Disconnecting first keeps the exit handler from running on a half-destroyed object; the wait
// after the kill blocks for at most terminateGraceMs.
AdapterStream::~AdapterStream() {
    if (process_ != nullptr) {
        process_->disconnect(this);
        if (process_->state() != QProcess::NotRunning) {
            process_->kill();
            process_->waitForFinished(terminateGraceMs);
        }
    }
}

void AdapterStream::launch() {
    process_ = new QProcess(this);
    process_->setProgram(program_);
    process_->setArguments(arguments_);
    process_->setStandardErrorFile(QProcess::nullDevice());
    connect(process_, &QProcess::readyReadStandardOutput, this, &AdapterStream::readOutput);
    // Its input carries the media commands.
    process_->start(QIODevice::ReadWrite);
    // The exit handler is connected only after a successful start, so a failed start reports
    // launchFailed and done but not ended.
    if (!process_->waitForStarted()) {
        process_->disconnect(this);
        if (!terminated_ && sinks_.launchFailed) {
            sinks_.launchFailed();
        }
        finish();
        return;
    }
    connect(process_, &QProcess::finished, this, [this] {
        // Output still buffered at exit is read first, so the last snapshots arrive before ended.
        readOutput();
        if (!terminated_ && sinks_.ended) {
            sinks_.ended();
        }
        finish();
    });
}

void AdapterStream::finish() {
    if (!finished_) {
        finished_ = true;
        if (sinks_.done) {
            sinks_.done();
        }
    }
}

void AdapterStream::readOutput() {
    if (process_ == nullptr || terminated_) {
        return;
    }
    const QByteArray bytes = process_->readAllStandardOutput();
    if (bytes.isEmpty()) {
        return;
    }
    for (const QString& line : accumulator_.append(bytes)) {
        if (auto update = parseAdapterUpdate(line); update && sinks_.snapshot) {
            sinks_.snapshot(withHeldArtwork(std::move(*update), heldArtwork_));
        }
    }
}

void AdapterStream::send(const QByteArray& line) {
    if (process_ == nullptr || terminated_ || process_->state() != QProcess::Running ||
        process_->bytesToWrite() > pendingInputCap) {
        return;
    }
    // While a line waits, newer ones replace it even if the adapter already runs again, so none
    // overtakes it.
    if (heldLine_ || adapterStopped()) {
        heldLine_ = line;  // the latest wins
        if (stoppedCheck_ == nullptr) {
            stoppedCheck_ = new QTimer(this);
            stoppedCheck_->setInterval(stoppedCheckMs);
            connect(stoppedCheck_, &QTimer::timeout, this, &AdapterStream::sendHeld);
        }
        // Starting an active timer restarts its interval: sends at 0 and 150 ms put the check at
        // 350 ms.
        stoppedCheck_->start();
        return;
    }
    process_->write(line);
}

void AdapterStream::sendHeld() {
    if (process_ == nullptr || terminated_ || process_->state() != QProcess::Running) {
        heldLine_.reset();
        stoppedCheck_->stop();
        return;
    }
    if (adapterStopped()) {
        return;
    }
    stoppedCheck_->stop();
    if (heldLine_ && process_->bytesToWrite() <= pendingInputCap) {
        process_->write(*heldLine_);
    }
    heldLine_.reset();
}

// An unreadable or malformed stat entry counts as not stopped. In "42 (a) b) T 1" the last
// parenthesis is at index 8, so the state is read at index 10.
bool AdapterStream::adapterStopped() const {
    QFile stat(QStringLiteral("/proc/%1/stat").arg(process_->processId()));
    if (!stat.open(QIODevice::ReadOnly)) {
        return false;
    }
    // "pid (name) S …": the state follows the last parenthesis (a name may hold one).
    const QByteArray text = stat.read(1024);
    const qsizetype close = text.lastIndexOf(')');
    if (close < 0 || close + 2 >= text.size()) {
        return false;
    }
    const char state = text.at(close + 2);
    return state == 'T' || state == 't';
}

void AdapterStream::terminate() {
    terminated_ = true;
    if (process_ == nullptr || process_->state() == QProcess::NotRunning) {
        finish();
        return;
    }
    process_->terminate();
    // With this object as context, the callback is dropped if the stream is deleted first;
    // otherwise the exit handler calls finish.
    QTimer::singleShot(terminateGraceMs, this, [this] {
        if (process_->state() != QProcess::NotRunning) {
            process_->kill();
        }
    });
}

} // namespace kestrevane
