/*
 * Supplies the file access and text parsing that the /proc and /sys readers build on. Files are
 * read into bytes, with failures sorted into ReadError; line and field splitting then returns
 * views into those bytes, which must outlive them. No state is kept between calls, and a token
 * that does not parse to its last character gives nothing rather than a partial number.
 */
#include "platform/ProcText.h"

#include <cerrno>
#include <charconv>
#include <cmath>
#include <cstdlib>
#include <dirent.h>
#include <fcntl.h>
#include <unistd.h>

namespace kestrevane::platform {

QString rootedPath(const QString& root, const QString& relative) {
    QString base = root.isEmpty() ? QStringLiteral("/") : root;
    // Both "/tmp/tree" and "/tmp/tree/" lead to "/tmp/tree/proc/stat" for the relative path
    // "proc/stat".
    if (!base.endsWith(QLatin1Char('/'))) base += QLatin1Char('/');
    return base + relative;
}

ReadError readErrorOf(int error) {
    if (error == ENOENT || error == ESRCH || error == ENOTDIR) return ReadError::missing;
    if (error == EACCES || error == EPERM) return ReadError::denied;
    return ReadError::other;
}

FileText readFileText(const char* path, qsizetype limit) {
    FileText out;
    const int fd = ::open(path, O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        out.error = readErrorOf(errno);
        return out;
    }
    char buffer[4096];
    for (;;) {
        const ssize_t n = ::read(fd, buffer, sizeof buffer);
        if (n < 0) {
            if (errno == EINTR) continue;
            // errno is taken before close, which may change it, and the bytes already read are
            // dropped so that a partial text does not accompany an error.
            out.error = readErrorOf(errno);
            out.bytes.clear();
            break;
        }
        if (n == 0) break;
        // Trims the last chunk to the limit: with a limit of 5000 and a first read of 4096, 904
        // bytes are still taken. Reaching the limit is not an error, so a cut text still reports
        // ok.
        const qsizetype room = limit - out.bytes.size();
        out.bytes.append(buffer, std::min<qsizetype>(n, room));
        if (out.bytes.size() >= limit) break;
    }
    ::close(fd);
    return out;
}

FileText readFileText(const QString& path, qsizetype limit) {
    return readFileText(path.toLocal8Bit().constData(), limit);
}

std::optional<QByteArray> readFileBytes(const QString& path, qsizetype limit) {
    FileText text = readFileText(path, limit);
    if (!text.ok()) return std::nullopt;
    // The move is needed because a member of a local is not moved on return by itself; the bytes
    // would be copied.
    return std::move(text.bytes);
}

std::optional<std::uint64_t> parseUnsigned(QByteArrayView token) {
    if (token.isEmpty()) return std::nullopt;
    std::uint64_t value = 0;
    const char* end = token.data() + token.size();
    const auto [ptr, ec] = std::from_chars(token.data(), end, value);
    // from_chars stops at the first character it cannot use, so "12kB" ends at the k and is
    // refused here. It takes no leading plus or blank either.
    if (ec != std::errc() || ptr != end) return std::nullopt;
    return value;
}

std::optional<std::int64_t> parseSigned(QByteArrayView token) {
    if (token.isEmpty()) return std::nullopt;
    std::int64_t value = 0;
    const char* end = token.data() + token.size();
    const auto [ptr, ec] = std::from_chars(token.data(), end, value);
    if (ec != std::errc() || ptr != end) return std::nullopt;
    return value;
}

std::optional<double> parseDouble(QByteArrayView token) {
    if (token.isEmpty()) return std::nullopt;
    double value = 0;
    const char* end = token.data() + token.size();
    const auto [ptr, ec] = std::from_chars(token.data(), end, value);
    // from_chars also accepts "inf" and "nan", which the finite test turns away.
    if (ec != std::errc() || ptr != end || !std::isfinite(value)) return std::nullopt;
    return value;
}

bool holdsWholeLines(QByteArrayView text, std::initializer_list<QByteArrayView> starts) {
    for (const QByteArrayView start : starts) {
        const qsizetype at = text.indexOf(start);
        // A start such as "\nbtime " matches at the newline before its line, so the search for the
        // closing newline begins one character later; otherwise it would find that same newline.
        if (at < 0 || text.indexOf('\n', at + (start.startsWith('\n') ? 1 : 0)) < 0) return false;
    }
    return true;
}

bool wholeAfterAShortFirstRead(QByteArrayView textSoFar) {
    return textSoFar.size() < 3072 && textSoFar.endsWith('\n');
}

QList<QByteArrayView> splitFields(QByteArrayView line) {
    QList<QByteArrayView> fields;
    qsizetype i = 0;
    const qsizetype n = line.size();
    while (i < n) {
        while (i < n && (line[i] == ' ' || line[i] == '\t')) ++i;
        const qsizetype start = i;
        while (i < n && line[i] != ' ' && line[i] != '\t') ++i;
        // Trailing blanks leave start at the end of the line, and this test keeps them from adding
        // an empty field.
        if (i > start) fields.append(line.sliced(start, i - start));
    }
    return fields;
}

QStringList folderEntries(const QString& path) {
    QStringList names;
    DIR* dir = ::opendir(path.toLocal8Bit().constData());
    if (!dir) return names;
    while (const dirent* entry = ::readdir(dir)) {
        const char* name = entry->d_name;
        // Only the exact names "." and ".." are skipped; other names beginning with a dot are
        // kept.
        if (name[0] == '.' && (name[1] == 0 || (name[1] == '.' && name[2] == 0))) continue;
        names.append(QString::fromLocal8Bit(name));
    }
    ::closedir(dir);
    return names;
}

} // namespace kestrevane::platform
