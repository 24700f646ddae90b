#pragma once
// Starting the application when the user logs in, through the desktop's autostart entry. The
// entry on disk is the source of truth: start-up reads it into prefs.launchAtLogin, and the
// Settings window reads it again after every change. It is read as the data folder's files are
// (core/DataFile): a link, FIFO or device under its name is never opened, and the read is capped.
#include <QString>

#include <optional>

namespace kestrevane::loginitem {

enum class Status { enabled, disabled };

// Where the entry lives and what it starts; the defaults are the environment's autostart path
// and this running executable.
struct Target {
    std::optional<QString> entryPath;
    QString executable;

    static Target current();
};

// Enabled: a regular file, turned on, whose Exec= starts this executable (an entry left by a copy
// elsewhere, or naming another program, is not).
Status status(const Target& target = Target::current());

// Why a change failed; `description` is the text shown to the user and logged.
struct Error {
    QString description;
};

// Enabling an enabled entry and disabling an absent one do nothing; enabling over any other entry
// rewrites it. A failure is logged as
// "Kestrevane: launch-at-login update failed: <description>" and returned to the caller.
std::optional<Error> setEnabled(bool enabled, const Target& target = Target::current());

}  // namespace kestrevane::loginitem
