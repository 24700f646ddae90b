#pragma once
// The XDG autostart entry that starts the application at login:
// $XDG_CONFIG_HOME/autostart/kestrevane.desktop (a relative XDG_CONFIG_HOME is ignored, as the
// base-directory rules say; then ~/.config). The entry is written atomically and never through
// a symbolic link: a new file is renamed over the path, replacing a link rather than following it.
// Reading it is the caller's (it reads it as the data folder's files are read); these functions
// take its text.
#include <QString>

#include <optional>

namespace kestrevane::autostart {

// The entry's path from the environment; none when neither XDG_CONFIG_HOME nor HOME is absolute.
std::optional<QString> entryPath();
// The same rule with the values given (tests, and the environment-reading form above).
std::optional<QString> entryPath(const QString& xdgConfigHome, const QString& home);

// One argument of an Exec= line as the Desktop Entry rules require: quoted when it holds a
// reserved character (with ", `, $ and \ escaped inside the quotes), every % doubled, and then
// the string-value escapes applied (\ becomes \\, newline \n, tab \t, carriage return \r).
QString quoteExecArgument(const QString& argument);

// The whole entry for an executable. Its Exec= starts it on X11 (through `env
// QT_QPA_PLATFORM=xcb`), as the desktop entry of an installed copy does.
QString entryText(const QString& executable);

// Turned on: the text has neither Hidden=true nor X-GNOME-Autostart-enabled=false in its
// [Desktop Entry] group.
bool isTurnedOn(const QString& entry);

// The program the entry's Exec= starts, unescaped and unquoted: its first argument, past a leading
// `env` and the NAME=value assignments after it. None without an Exec= in the [Desktop Entry] group.
std::optional<QString> execProgram(const QString& entry);

struct Failure {
    enum class Kind { noConfigFolder, createFolder, write, remove } kind;
    QString path;    // the folder or file concerned
    QString reason;  // the system's description
};

// Writes `text` to `path` atomically (creating the folder); a link at `path` is replaced.
std::optional<Failure> write(const QString& path, const QString& text);
// Removes the entry; nothing happens when no file (or link) is there.
std::optional<Failure> remove(const QString& path);

}  // namespace kestrevane::autostart
