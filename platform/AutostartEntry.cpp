/*
 * Builds, reads back, installs and removes the desktop entry that starts the application at login.
 * On the way out, entryText passes the executable through quoteExecArgument, and write stores the
 * text at a path such as the one entryPath gives. On the way back, isTurnedOn and execProgram
 * split the text with entryGroup, and execProgram undoes the two quoting layers in reverse:
 * unescapeValue first, execArguments second. A change to how arguments are quoted therefore needs
 * the matching change in those two readers. No state is kept between calls.
 */
#include "platform/AutostartEntry.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryFile>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace kestrevane::autostart {

namespace {

constexpr auto entryName = "kestrevane.desktop";

bool isAbsolute(const QString& path) { return !path.isEmpty() && QDir::isAbsolutePath(path); }

// Reserved characters, and any white space or control character: a reader trims white space of
// every kind at the ends of a value, so only quotes keep it part of the path.
bool needsQuoting(QChar c) {
    // The list holds only ASCII characters; other white space, such as a no-break space, is caught
    // by isSpace and other control characters by their category.
    static const QString reserved = QStringLiteral(" \t\n\"'\\><~|&;$*?#()`");
    return reserved.contains(c) || c.isSpace() || c.category() == QChar::Other_Control;
}

QString systemReason(int error) { return QString::fromLocal8Bit(std::strerror(error)); }

// Whether something (a file, a folder, a dangling link) is at `path`, without following a link.
bool somethingAt(const QString& path) {
    struct stat info {};
    return ::lstat(QFile::encodeName(path).constData(), &info) == 0;
}

}  // namespace

// An empty value counts as unset, just like a relative one. cleanPath folds the double slash that
// a trailing one would leave: "/home/u/cfg/" gives "/home/u/cfg/autostart/kestrevane.desktop".
std::optional<QString> entryPath(const QString& xdgConfigHome, const QString& home) {
    QString base;
    if (isAbsolute(xdgConfigHome)) {
        base = xdgConfigHome;
    } else if (isAbsolute(home)) {
        base = QDir(home).filePath(QStringLiteral(".config"));
    } else {
        return std::nullopt;
    }
    return QDir::cleanPath(base + QStringLiteral("/autostart/") + QLatin1String(entryName));
}

std::optional<QString> entryPath() {
    return entryPath(qEnvironmentVariable("XDG_CONFIG_HOME"), qEnvironmentVariable("HOME"));
}

// Works in layers, and the string escapes must come last because they also have to double the
// backslashes that the quoting added. For example, /opt/a$b needs quotes and becomes "/opt/a\$b",
// and the last loop turns that into "/opt/a\\$b". A reader strips one backslash as a string escape
// and the other as a quoting escape, and is back at /opt/a$b.
QString quoteExecArgument(const QString& argument) {
    // An empty argument has no character to trigger quoting, yet without the quotes it would
    // vanish from the command line.
    bool quote = argument.isEmpty();
    for (QChar c : argument) {
        quote = quote || needsQuoting(c);
    }
    QString quoted;
    if (quote) {
        quoted += QLatin1Char('"');
        for (QChar c : argument) {
            if (c == QLatin1Char('"') || c == QLatin1Char('`') || c == QLatin1Char('$') || c == QLatin1Char('\\')) {
                quoted += QLatin1Char('\\');
            }
            quoted += c;
        }
        quoted += QLatin1Char('"');
    } else {
        quoted = argument;
    }
    // A single % starts a field code in an Exec value, with or without quotes around it, so this
    // applies to both branches above.
    quoted.replace(QLatin1Char('%'), QStringLiteral("%%"));
    // The value is a string: its own escapes apply before the quoting rules are read.
    QString value;
    for (QChar c : quoted) {
        if (c == QLatin1Char('\\')) {
            value += QStringLiteral("\\\\");
        } else if (c == QLatin1Char('\n')) {
            value += QStringLiteral("\\n");
        } else if (c == QLatin1Char('\t')) {
            value += QStringLiteral("\\t");
        } else if (c == QLatin1Char('\r')) {
            value += QStringLiteral("\\r");
        } else {
            value += c;
        }
    }
    return value;
}

QString entryText(const QString& executable) {
    // There is a single arg() call, so a % inside the inserted path is not taken for another
    // placeholder.
    return QStringLiteral("[Desktop Entry]\n"
                          "Type=Application\n"
                          "Name=Kestrevane\n"
                          "Comment=System monitor for the top bar\n"
                          "Icon=kestrevane\n"
                          "Exec=env QT_QPA_PLATFORM=xcb %1\n"
                          "Terminal=false\n"
                          "X-GNOME-Autostart-enabled=true\n")
        .arg(quoteExecArgument(executable));
}

namespace {

// The key=value pairs of the [Desktop Entry] group, in order.
std::vector<std::pair<QString, QString>> entryGroup(const QString& entry) {
    // Keys before the first group header or in other groups are dropped. Each line is split at its
    // first '=', so "Exec=env A=b" gives the key "Exec" and the value "env A=b". Trimming also
    // removes the carriage return of a CRLF line. Repeated keys are all kept, and the callers
    // decide which one counts.
    std::vector<std::pair<QString, QString>> pairs;
    bool inEntryGroup = false;
    for (const QStringView raw : QStringView(entry).split(QLatin1Char('\n'))) {
        const QStringView line = raw.trimmed();
        if (line.startsWith(QLatin1Char('['))) {
            inEntryGroup = line == QLatin1String("[Desktop Entry]");
            continue;
        }
        const qsizetype equals = line.indexOf(QLatin1Char('='));
        if (!inEntryGroup || equals < 0) {
            continue;
        }
        pairs.emplace_back(line.left(equals).trimmed().toString(), line.mid(equals + 1).trimmed().toString());
    }
    return pairs;
}

// A string value with its escapes read (\s, \n, \t, \r, \\).
QString unescapeValue(const QString& value) {
    QString out;
    for (qsizetype i = 0; i < value.size(); ++i) {
        const QChar c = value[i];
        // A backslash at the very end has nothing to escape and is kept as it is; before an
        // unlisted character the backslash is dropped.
        if (c != QLatin1Char('\\') || i + 1 == value.size()) {
            out += c;
            continue;
        }
        const QChar next = value[++i];
        if (next == QLatin1Char('s')) {
            out += QLatin1Char(' ');
        } else if (next == QLatin1Char('n')) {
            out += QLatin1Char('\n');
        } else if (next == QLatin1Char('t')) {
            out += QLatin1Char('\t');
        } else if (next == QLatin1Char('r')) {
            out += QLatin1Char('\r');
        } else {
            out += next;
        }
    }
    return out;
}

// The arguments of an Exec= value: split at unquoted spaces, quotes removed, and inside quotes
// a backslash keeps the character after it.
QStringList execArguments(const QString& exec) {
    QStringList arguments;
    QString current;
    bool inArgument = false;
    bool quoted = false;
    for (qsizetype i = 0; i < exec.size(); ++i) {
        const QChar c = exec[i];
        if (quoted) {
            if (c == QLatin1Char('\\') && i + 1 < exec.size()) {
                current += exec[++i];
            } else if (c == QLatin1Char('"')) {
                quoted = false;
            } else {
                current += c;
            }
        } else if (c == QLatin1Char('"')) {
            quoted = true;
            // Set at the opening quote rather than at the first character, so that "" still yields
            // an empty argument. Quoted and bare text that touch form one argument: a"b c"d gives
            // ab cd.
            inArgument = true;
        } else if (c == QLatin1Char(' ') || c == QLatin1Char('\t')) {
            if (inArgument) {
                arguments << current;
                current.clear();
                inArgument = false;
            }
        } else {
            current += c;
            inArgument = true;
        }
    }
    if (inArgument) {
        arguments << current;
    }
    // Undoes the doubling from quoteExecArgument; a single %, as in a field code, stays as it is.
    for (QString& argument : arguments) {
        argument.replace(QStringLiteral("%%"), QStringLiteral("%"));
    }
    return arguments;
}

// Tells an assignment for `env` from the program to start. A slash before the '=' marks a path, so
// "/opt/a=b/app" is a program while "QT_QPA_PLATFORM=xcb" is an assignment; a leading '=' leaves
// no name and does not count.
bool isAssignment(const QString& argument) {
    const qsizetype equals = argument.indexOf(QLatin1Char('='));
    return equals > 0 && !argument.left(equals).contains(QLatin1Char('/'));
}

}  // namespace

// One matching pair anywhere in the group turns the entry off, whatever other pairs say. The
// comparison is exact and case-sensitive, and a text with neither key, even an empty one, counts
// as on.
bool isTurnedOn(const QString& entry) {
    for (const auto& [key, value] : entryGroup(entry)) {
        if ((key == QLatin1String("Hidden") && value == QLatin1String("true")) ||
            (key == QLatin1String("X-GNOME-Autostart-enabled") && value == QLatin1String("false"))) {
            return false;
        }
    }
    return true;
}

std::optional<QString> execProgram(const QString& entry) {
    for (const auto& [key, value] : entryGroup(entry)) {
        if (key != QLatin1String("Exec")) {
            continue;
        }
        QStringList arguments = execArguments(unescapeValue(value));
        if (!arguments.isEmpty() && (arguments.front() == QLatin1String("env") ||
                                     arguments.front() == QLatin1String("/usr/bin/env"))) {
            arguments.removeFirst();
            while (!arguments.isEmpty() && isAssignment(arguments.front())) {
                arguments.removeFirst();
            }
        }
        // The first Exec decides. One that names no program gives an empty string, which callers
        // can tell apart from the missing key reported below.
        return arguments.isEmpty() ? QString() : arguments.front();
    }
    return std::nullopt;
}

std::optional<Failure> write(const QString& path, const QString& text) {
    const QString folder = QFileInfo(path).absolutePath();
    // Cleared so that a value left by an earlier call is not reported as the reason; zero after a
    // failure is mapped to ENOTDIR below.
    errno = 0;
    if (!QDir().mkpath(folder) || !QFileInfo(folder).isDir()) {
        // Something other than a folder in the way reads as "Not a directory", not "File exists".
        const bool blocked = QFileInfo(folder).exists() && !QFileInfo(folder).isDir();
        const int error = blocked || errno == 0 || errno == EEXIST ? ENOTDIR : errno;
        return Failure{Failure::Kind::createFolder, folder, systemReason(error)};
    }
    // Created in the target folder because rename cannot move a file across file systems. On each
    // early return below, the destructor deletes the temporary file.
    QTemporaryFile temporary(QDir(folder).filePath(QStringLiteral(".kestrevane.desktop.XXXXXX")));
    if (!temporary.open()) {
        return Failure{Failure::Kind::write, path, temporary.errorString()};
    }
    const QByteArray bytes = text.toUtf8();
    // The data must be on disk before the rename, or a crash could leave the entry's name pointing
    // at an incomplete file. flush hands Qt's buffer to the kernel, and fsync pushes it to the
    // device.
    if (temporary.write(bytes) != bytes.size() || !temporary.flush() || ::fsync(temporary.handle()) != 0) {
        return Failure{Failure::Kind::write, path, temporary.errorString()};
    }
    // QTemporaryFile creates its file readable by the owner alone; this widens it to mode 0644.
    temporary.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadGroup |
                             QFileDevice::ReadOther);
    // rename(2) replaces whatever is at the path, a link included, and never writes through it.
    if (::rename(QFile::encodeName(temporary.fileName()).constData(), QFile::encodeName(path).constData()) != 0) {
        return Failure{Failure::Kind::write, path, systemReason(errno)};
    }
    // The temporary name no longer exists after the rename, so there is nothing left for the
    // destructor to delete.
    temporary.setAutoRemove(false);
    return std::nullopt;
}

std::optional<Failure> remove(const QString& path) {
    if (!somethingAt(path)) {
        return std::nullopt;
    }
    if (::unlink(QFile::encodeName(path).constData()) != 0) {
        return Failure{Failure::Kind::remove, path, systemReason(errno)};
    }
    return std::nullopt;
}

}  // namespace kestrevane::autostart
