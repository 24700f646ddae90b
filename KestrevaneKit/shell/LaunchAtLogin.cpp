/*
 * Turns starting at login on and off by writing or removing one autostart entry, and answers
 * whether it is on by reading that entry back. status wants three things together: an entry that
 * can be read, one that is turned on, and a program that resolves to the target executable.
 * setEnabled asks status before writing, then turns a failure into one text that is both logged
 * and returned. No result is kept between calls, so a change made to the entry by another program
 * shows in the next status.
 */
#include "shell/LaunchAtLogin.h"

#include "core/DataFile.h"
#include "core/Log.h"
#include "platform/AutostartEntry.h"
#include "shell/WindowTexts.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QStandardPaths>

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
    // The switch has no default, so a compiler that checks enum switches can point out a new kind;
    // a value outside the listed ones still gets the bare reason.
    return failure.reason;
}

// An entry is a few hundred bytes; anything past this is not one of ours.
constexpr qint64 entryCap = 1024 * 1024;

// Whether `program` (as Exec= names it: a path, or a name looked up in PATH) is `executable`.
bool isExecutable(const QString& program, const QString& executable) {
    if (program.isEmpty()) {
        return false;
    }
    if (program == executable) {
        return true;
    }
    // A failed PATH lookup gives an empty path, and the absolute check below turns it away
    // together with relative paths such as bin/app, whose meaning would depend on the working
    // directory.
    const QString path = program.contains(QLatin1Char('/')) ? program : QStandardPaths::findExecutable(program);
    if (!QFileInfo(path).isAbsolute()) {
        return false;
    }
    // Links are resolved on both sides, so an entry naming a link to the executable still matches.
    // The canonical path of a file that does not exist is empty; without the empty check two
    // missing files would count as the same program.
    const QString resolved = QFileInfo(path).canonicalFilePath();
    return !resolved.isEmpty() && resolved == QFileInfo(executable).canonicalFilePath();
}

}  // namespace

Target Target::current() { return Target{autostart::entryPath(), QCoreApplication::applicationFilePath()}; }

Status status(const Target& target) {
    if (!target.entryPath) {
        return Status::disabled;
    }
    const DataFileRead read = readDataFile(*target.entryPath, entryCap);
    if (!read.ok()) {
        // A missing entry is the ordinary disabled state and is not logged; other read failures
        // also count as disabled but leave a log line.
        if (read.status != DataFileRead::Status::missing) {
            logLineOnce(*target.entryPath,
                        QStringLiteral("autostart entry not read: ") + read.reason(*target.entryPath, entryCap));
        }
        return Status::disabled;
    }
    const QString entry = QString::fromUtf8(read.bytes);
    const std::optional<QString> program = autostart::execProgram(entry);
    return autostart::isTurnedOn(entry) && program && isExecutable(*program, target.executable) ? Status::enabled
                                                                                                  : Status::disabled;
}

std::optional<Error> setEnabled(bool enabled, const Target& target) {
    // Stays empty on success; each branch below fills it only when its step failed.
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
