// Application entry. Until the shell exists this runs the core headless: it restores the saved
// state, ticks the sampling loop once a second and, on SIGTERM or SIGINT, stops the loop and
// flushes the state file before quitting.
#include "core/AppState.h"
#include "core/Log.h"
#include "core/MetricStore.h"
#include "core/Persistence.h"
#include "core/SampleCoordinator.h"
#include "core/ScreenDescription.h"

#include <QCoreApplication>
#include <QSocketNotifier>

#include <csignal>
#include <sys/socket.h>
#include <unistd.h>

namespace {

int signalPipe[2] = {-1, -1};

extern "C" void onTerminationSignal(int) {
    const char byte = 1;
    [[maybe_unused]] ssize_t written = ::write(signalPipe[0], &byte, 1);
}

bool installTerminationSignals() {
    if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, signalPipe) != 0) {
        return false;
    }
    struct sigaction action = {};
    action.sa_handler = onTerminationSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    return ::sigaction(SIGTERM, &action, nullptr) == 0 && ::sigaction(SIGINT, &action, nullptr) == 0;
}

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    using namespace kestrevane;

    auto persistence = std::make_shared<Persistence>();
    AppState state(true, persistence);
    MetricStore store;
    const bool restored = persistence->restore(state);
    if (!restored && !state.prefs().hasOnboarded) {
        state.applyFirstRunMenuBarFit(connectedScreens());
    }
    state.fillDefaultClockLayout();

    SampleCoordinator coordinator(store, state);

    if (!installTerminationSignals()) {
        logLine(QStringLiteral("termination signals could not be watched"));
        return 1;
    }
    QSocketNotifier notifier(signalPipe[1], QSocketNotifier::Read);
    bool terminating = false;
    QObject::connect(&notifier, &QSocketNotifier::activated, &app, [&] {
        char byte = 0;
        [[maybe_unused]] ssize_t got = ::read(signalPipe[1], &byte, 1);
        if (terminating) {
            return;
        }
        terminating = true;
        coordinator.stop();
        if (!state.flushForTermination(5000)) {
            logLine(QStringLiteral("settings save did not finish before quitting"));
        }
        app.quit();
    });

    coordinator.start();
    logLine(QStringLiteral("started"));
    return app.exec();
}
