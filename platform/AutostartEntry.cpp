#include "platform/AutostartEntry.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryFile>
#include <QTextStream>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <sys/stat.h>
#include <unistd.h>

namespace kestrevane::autostart {

namespace {

constexpr auto entryName = "kestrevane.desktop";

bool isAbsolute(const QString& path) { return !path.isEmpty() && QDir::isAbsolutePath(path); }

bool needsQuoting(QChar c) {
    static const QString reserved = QStringLiteral(" \t\n\"'\\><~|&;$*?#()`");
    return reserved.contains(c);
}

QString systemReason(int error) { return QString::fromLocal8Bit(std::strerror(error)); }

// Whether something (a file, a folder, a dangling link) is at `path`, without following a link.
bool somethingAt(const QString& path) {
    struct stat info {};
    return ::lstat(QFile::encodeName(path).constData(), &info) == 0;
}

}  // namespace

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

QString quoteExecArgument(const QString& argument) {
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
    return QStringLiteral("[Desktop Entry]\n"
                          "Type=Application\n"
                          "Name=Kestrevane\n"
                          "Exec=%1\n"
                          "Terminal=false\n"
                          "X-GNOME-Autostart-enabled=true\n")
        .arg(quoteExecArgument(executable));
}

bool isEnabled(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text)) {
        return false;
    }
    QTextStream in(&file);
    bool inEntryGroup = false;
    while (!in.atEnd()) {
        const QString line = in.readLine().trimmed();
        if (line.startsWith(QLatin1Char('['))) {
            inEntryGroup = line == QLatin1String("[Desktop Entry]");
            continue;
        }
        if (!inEntryGroup) {
            continue;
        }
        const qsizetype equals = line.indexOf(QLatin1Char('='));
        if (equals < 0) {
            continue;
        }
        const QString key = line.left(equals).trimmed();
        const QString value = line.mid(equals + 1).trimmed();
        if ((key == QLatin1String("Hidden") && value == QLatin1String("true")) ||
            (key == QLatin1String("X-GNOME-Autostart-enabled") && value == QLatin1String("false"))) {
            return false;
        }
    }
    return true;
}

std::optional<Failure> write(const QString& path, const QString& text) {
    const QString folder = QFileInfo(path).absolutePath();
    errno = 0;
    if (!QDir().mkpath(folder) || !QFileInfo(folder).isDir()) {
        // Something other than a folder in the way reads as "Not a directory", not "File exists".
        const bool blocked = QFileInfo(folder).exists() && !QFileInfo(folder).isDir();
        const int error = blocked || errno == 0 || errno == EEXIST ? ENOTDIR : errno;
        return Failure{Failure::Kind::createFolder, folder, systemReason(error)};
    }
    QTemporaryFile temporary(QDir(folder).filePath(QStringLiteral(".kestrevane.desktop.XXXXXX")));
    if (!temporary.open()) {
        return Failure{Failure::Kind::write, path, temporary.errorString()};
    }
    const QByteArray bytes = text.toUtf8();
    if (temporary.write(bytes) != bytes.size() || !temporary.flush() || ::fsync(temporary.handle()) != 0) {
        return Failure{Failure::Kind::write, path, temporary.errorString()};
    }
    temporary.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadGroup |
                             QFileDevice::ReadOther);
    // rename(2) replaces whatever is at the path, a link included, and never writes through it.
    if (::rename(QFile::encodeName(temporary.fileName()).constData(), QFile::encodeName(path).constData()) != 0) {
        return Failure{Failure::Kind::write, path, systemReason(errno)};
    }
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
