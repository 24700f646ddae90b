#include "shell/KestrevaneMain.h"

#include "core/ClockFormatter.h"
#include "core/Log.h"
#include "core/Persistence.h"
#include "core/WorkerThread.h"
#include "samplers/SensorsSamplerWork.h"
#include "shell/AppDelegate.h"
#include "shell/FolderLostNotice.h"
#include "shell/HeldKeyRepeats.h"
#include "shell/ShellTexts.h"
#include "shell/SingleInstance.h"
#include "shell/StartupWarmUp.h"
#include "shell/TerminationSignals.h"
#include "theme/AnimationFrameClock.h"

#include <QApplication>
#include <QThreadPool>

#include <cstdio>
#include <memory>
#include <unistd.h>

namespace kestrevane::KestrevaneMain {

void selectX11Platform() {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) {
        qputenv("QT_QPA_PLATFORM", "xcb");
    }
}

void chooseImageTransfer() {
    if (!qEnvironmentVariableIsSet("QT_XCB_NO_MITSHM")) {
        qputenv("QT_XCB_NO_MITSHM", "1");
    }
}

namespace {

QString joined(const QString& first, const QString& second) {
    if (first.isEmpty() || second.isEmpty()) {
        return first + second;
    }
    return first + QStringLiteral("; ") + second;
}

}  // namespace

int run(int argc, char** argv) {
    selectX11Platform();
    chooseImageTransfer();

    // The instance lock first: a second launch hands over to the running one before it connects
    // to the display or loads anything of the interface.
    QString folderError;
    const QString folder = SingleInstance::standardFolder(&folderError);
    SingleInstance instance(PersistencePaths::standard().currentFolder(), folder);
    SingleInstance::Role role = instance.takeLock();
    switch (role) {
    case SingleInstance::Role::secondary:
        logLine(QString::fromUtf8(shelltexts::logAlreadyRunning));
        return 0;
    case SingleInstance::Role::lockedOut:
        logLine(QString::fromUtf8(shelltexts::logLockedOut) + joined(folderError, instance.errorString()));
        return 0;
    case SingleInstance::Role::unavailable:
    case SingleInstance::Role::primary:
        break;
    }

    // Fonts and the clock's patterns load on a worker while the application object is set up.
    StartupWarmUp warmUp(currentClockLocale());
    if (StartupWarmUp::mayStartBeforeApplication()) {
        warmUp.start();
    }
    QApplication app(argc, argv);
    warmUp.start();
    // The listener's notifiers and timer belong to the application's event loop: they end before it.
    struct ListeningEnds {
        SingleInstance& instance;
        ~ListeningEnds() { instance.stopListening(); }
    } listeningEnds{instance};
    app.setQuitOnLastWindowClosed(false);
    // The background reads come every few seconds or minutes for as long as the app runs: the
    // workers are kept rather than ended after 30 s idle and started again for the next read.
    QThreadPool::globalInstance()->setExpiryTimeout(-1);
    AnimationFrameClock frameClock;
    frameClock.install();
    // A held key's repeats read as repeats, however busy the application is.
    HeldKeyRepeats heldKeys;

    if (role == SingleInstance::Role::primary && !instance.listen()) {
        role = SingleInstance::Role::unavailable;
    }
    // The locks stay the data folder's while it runs; a copy whose folder another copy took writes
    // nothing more, says so on screen and quits, without the saves of a quit.
    QObject::connect(&instance, &SingleInstance::folderLost, &app, [](const QString& line) {
        logLine(line);
        showFolderLostNotice(line, [] { QCoreApplication::exit(0); });
    });
    instance.watchDataFolder();
    if (role == SingleInstance::Role::unavailable) {
        logLine(QString::fromUtf8(shelltexts::logReopenUnavailable) + joined(folderError, instance.errorString()));
    } else if (!instance.errorString().isEmpty()) {
        logLine(instance.errorString());  // the data folder's own lock could not be had
    }

    // The delegate lives as long as the event loop; the objects it builds live as long as it.
    auto delegate = std::make_unique<AppDelegate>();
    QObject::connect(&instance, &SingleInstance::reopenRequested, delegate.get(), &AppDelegate::reopen);

    TerminationSignals termSignals;
    if (!termSignals.install()) {
        logLine(QString::fromUtf8(shelltexts::logNoSignals));
        return 1;
    }
    QObject::connect(&termSignals, &TerminationSignals::terminationRequested, delegate.get(), &AppDelegate::terminate);

    delegate->applicationDidFinishLaunching();
    const int code = app.exec();
    if (delegate->abandonedWrites()) {
        // A write that is still running would hold up the stores' destructors: leave without them.
        std::fflush(stderr);
        ::_exit(code);
    }
    // The services go first, their workers (already told to stop) sharing one wait of kQuitWaitMs;
    // then, within the same wait, the shared pools, which the application's and the pools' own
    // destructors would wait for with no bound.
    startQuitWait();
    const QDeadlineTimer deadline(kQuitWaitMs);
    delegate.reset();
    waitForWorkersAtQuit(*QThreadPool::globalInstance(), deadline, QStringLiteral("a background read"));
    waitForWorkersAtQuit(*samplerwork::hardwarePool(), deadline, QStringLiteral("a hardware read"));
    waitForWorkersAtQuit(*samplerwork::busPool(), deadline, QStringLiteral("a D-Bus read"));
    if (aWorkerOutlivedItsOwner()) {
        // Everything is saved; what a job left running might still reach must not be destroyed under it.
        std::fflush(stderr);
        ::_exit(code);
    }
    return code;
}

}  // namespace kestrevane::KestrevaneMain
