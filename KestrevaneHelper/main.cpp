// The helper executable: `--self-test` samples once and prints one JSON line; without it the
// helper serves the application over its per-user socket until it has been idle for a minute.
#include "HelperApplication.h"
#include "HelperPeerGate.h"

#include "core/BuildConfig.h"
#include "helper/PrivilegedMetricsCollector.h"

#include <QCoreApplication>
#include <QFile>
#include <cstdio>

using namespace kestrevane;

namespace {

int runHelper() {
    QFile out;
    QFile err;
    out.open(stdout, QIODevice::WriteOnly | QIODevice::Unbuffered);
    err.open(stderr, QIODevice::WriteOnly | QIODevice::Unbuffered);

    QStringList arguments = QCoreApplication::arguments();
    arguments.removeFirst();
    const bool selfTest = HelperApplication::wantsSelfTest(arguments);

    // The self-test never serves Now Playing.
    PrivilegedMetricsCollector source(!selfTest);
    HelperSettings settings;
    settings.helperVersion = HelperApplication::versionText(QString::fromUtf8(build::version));
    HelperApplication helper(source, settings);
    if (selfTest) {
        return helper.runSelfTest(out, err);
    }
    const QString application =
        locateApplication(QString::fromUtf8(build::appPath), QCoreApplication::applicationDirPath());
    HelperPeerGate gate = HelperPeerGate::make(QString::fromUtf8(build::teamIdentifier), application);
    return helper.runService(qEnvironmentVariable("XDG_RUNTIME_DIR"), std::move(gate), err);
}

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    return runHelper();
}
