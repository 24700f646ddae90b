#include "shell/LaunchAtLogin.h"

#include "core/Log.h"
#include "platform/AutostartEntry.h"
#include "shell/WindowTexts.h"

#include <QCoreApplication>

namespace kestrevane::loginitem {

namespace {

QString describe(const autostart::Failure& failure) {
    switch (failure.kind) {
    case autostart::Failure::Kind::noConfigFolder: return windowtexts::autostartNoConfigFolder();
    case autostart::Failure::Kind::createFolder:
        return windowtexts::autostartFolderFailed(failure.path, failure.reason);
    case autostart::Failure::Kind::write: return windowtexts::autostartWriteFailed(failure.path, failure.reason);
    case autostart::Failure::Kind::remove: return windowtexts::autostartRemoveFailed(failure.path, failure.reason);
    }
    return failure.reason;
}

}  // namespace

Target Target::current() { return Target{autostart::entryPath(), QCoreApplication::applicationFilePath()}; }

Status status(const Target& target) {
    return target.entryPath && autostart::isEnabled(*target.entryPath) ? Status::enabled : Status::disabled;
}

std::optional<Error> setEnabled(bool enabled, const Target& target) {
    std::optional<autostart::Failure> failure;
    if (!target.entryPath) {
        failure = autostart::Failure{autostart::Failure::Kind::noConfigFolder, {}, {}};
    } else if (enabled) {
        if (status(target) == Status::enabled) {
            return std::nullopt;
        }
        failure = autostart::write(*target.entryPath, autostart::entryText(target.executable));
    } else {
        // A present entry is removed whatever it says; an absent one needs nothing.
        failure = autostart::remove(*target.entryPath);
    }
    if (!failure) {
        return std::nullopt;
    }
    Error error{describe(*failure)};
    logLine(windowtexts::launchAtLoginFailedLog(error.description));
    return error;
}

}  // namespace kestrevane::loginitem
