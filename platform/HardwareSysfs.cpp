#include "platform/HardwareSysfs.h"

#include <QDir>
#include <QFile>
#include <algorithm>

namespace kestrevane::platform::sysfs {

namespace {

// Plain ordering with runs of digits compared by value: "temp2" < "temp10".
bool naturalLess(const QString& a, const QString& b)
{
    qsizetype i = 0;
    qsizetype j = 0;
    while (i < a.size() && j < b.size()) {
        if (a[i].isDigit() && b[j].isDigit()) {
            qsizetype ei = i;
            qsizetype ej = j;
            while (ei < a.size() && a[ei].isDigit()) ++ei;
            while (ej < b.size() && b[ej].isDigit()) ++ej;
            // strip leading zeros, then longer run = bigger number
            qsizetype si = i;
            qsizetype sj = j;
            while (si + 1 < ei && a[si] == u'0') ++si;
            while (sj + 1 < ej && b[sj] == u'0') ++sj;
            const qsizetype li = ei - si;
            const qsizetype lj = ej - sj;
            if (li != lj) {
                return li < lj;
            }
            const int c = QStringView(a).mid(si, li).compare(QStringView(b).mid(sj, lj));
            if (c != 0) {
                return c < 0;
            }
            i = ei;
            j = ej;
            continue;
        }
        if (a[i] != b[j]) {
            return a[i] < b[j];
        }
        ++i;
        ++j;
    }
    return (a.size() - i) < (b.size() - j);
}

} // namespace

std::optional<QByteArray> readText(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        return std::nullopt;
    }
    // sysfs files report a size of 4096 whatever they hold; read until end instead.
    QByteArray data;
    char buffer[4096];
    for (;;) {
        const qint64 got = file.read(buffer, sizeof buffer);
        if (got < 0) {
            return std::nullopt; // EIO, ENODATA, ENXIO…
        }
        if (got == 0) {
            break;
        }
        data.append(buffer, static_cast<qsizetype>(got));
        if (data.size() > 65536) {
            break; // attribute files are small; never read unbounded data
        }
    }
    return data.trimmed();
}

std::optional<qint64> parseInt(const QByteArray& text)
{
    const QByteArray trimmed = text.trimmed();
    if (trimmed.isEmpty()) {
        return std::nullopt;
    }
    bool ok = false;
    const qint64 value = trimmed.toLongLong(&ok, 10);
    if (!ok) {
        return std::nullopt;
    }
    return value;
}

std::optional<qint64> readInt(const QString& path)
{
    const auto text = readText(path);
    if (!text) {
        return std::nullopt;
    }
    return parseInt(*text);
}

QString readString(const QString& path)
{
    const auto text = readText(path);
    return text ? QString::fromUtf8(*text) : QString();
}

QStringList listEntries(const QString& dir)
{
    QDir folder(dir);
    if (!folder.exists()) {
        return {};
    }
    QStringList names = folder.entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::System, QDir::NoSort);
    std::stable_sort(names.begin(), names.end(), naturalLess);
    return names;
}

} // namespace kestrevane::platform::sysfs
