/*
 * Carries a signal out of its handler and into the event loop: the handler writes one byte to one
 * end of a process-wide socket pair, and a notifier on the other end reads it and emits the
 * request.
 */
#include "shell/TerminationSignals.h"

#include <QSocketNotifier>

#include <csignal>
#include <sys/socket.h>
#include <unistd.h>

namespace {

int signalPipe[2] = {-1, -1};

// Does no more than write(), because a handler may only call async-signal-safe functions; emitting
// a Qt signal has to wait for the notifier.
extern "C" void onTerminationSignal(int) {
    const char byte = 1;
    [[maybe_unused]] ssize_t written = ::write(signalPipe[0], &byte, 1);
}

} // namespace

namespace kestrevane {

TerminationSignals::TerminationSignals(QObject* parent) : QObject(parent) {}

bool TerminationSignals::install() {
    if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, signalPipe) != 0) {
        return false;
    }
    struct sigaction action = {};
    action.sa_handler = onTerminationSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    if (::sigaction(SIGTERM, &action, nullptr) != 0 || ::sigaction(SIGINT, &action, nullptr) != 0) {
        return false;
    }
    notifier_ = new QSocketNotifier(signalPipe[1], QSocketNotifier::Read, this);
    connect(notifier_, &QSocketNotifier::activated, this, [this] {
        char byte = 0;
        [[maybe_unused]] ssize_t got = ::read(signalPipe[1], &byte, 1);
        emit terminationRequested();
    });
    return true;
}

}  // namespace kestrevane
