// Application entry. Until the status-bar shell exists this runs the core without a window: it
// registers the fonts, restores the saved state, follows the desktop's appearance, ticks the
// sampling loop once a second with every sampler and service and, on SIGTERM or SIGINT, stops the
// loop and flushes the state file before quitting.
#include "AppComposition.h"
#include "TerminationSignals.h"

#include "core/AppState.h"
#include "core/Log.h"
#include "core/MetricStore.h"
#include "core/Persistence.h"
#include "core/SampleCoordinator.h"
#include "core/ScreenDescription.h"
#include "theme/DesktopSettings.h"
#include "theme/FontRegistration.h"

#include <QApplication>

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    app.setQuitOnLastWindowClosed(false);
    using namespace kestrevane;

    registerBundledFonts();

    auto persistence = std::make_shared<Persistence>();
    AppState state(true, persistence);
    MetricStore store;
    const bool restored = persistence->restore(state);
    if (!restored && !state.prefs().hasOnboarded) {
        state.applyFirstRunMenuBarFit(connectedScreens());
    }
    state.fillDefaultClockLayout();

    DesktopSettingsSource desktop;
    const auto applyDesktop = [&state](const DesktopSettings& settings) {
        state.setSystemAppearance(settings.appearance);
        state.setIncreaseContrast(settings.increaseContrast);
        state.setReduceTransparency(settings.reduceTransparency);
    };
    QObject::connect(&desktop, &DesktopSettingsSource::settingsChanged, &app, applyDesktop);
    desktop.start();
    applyDesktop(desktop.settings());

    SampleCoordinator coordinator(store, state);
    registerSamplersAndServices(coordinator);

    TerminationSignals termination;
    if (!termination.install()) {
        logLine(QStringLiteral("termination signals could not be watched"));
        return 1;
    }
    bool terminating = false;
    QObject::connect(&termination, &TerminationSignals::terminationRequested, &app, [&] {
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
