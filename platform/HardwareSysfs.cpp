#include "platform/HardwareSysfs.h"

#include "platform/ProcText.h"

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
    // Plain system calls (no QFile: these reads run every tick). sysfs files report a size of
    // 4096 whatever they hold, so this reads until the end; attribute files are small, and the
    // read is capped so nothing unbounded is ever kept. EIO, ENODATA, ENXIO… read as nothing.
    FileText text = readFileText(path, 65536);
    if (!text.ok()) {
        return std::nullopt;
    }
    return text.bytes.trimmed();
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
    // A plain directory read: this runs every tick for several class folders, and QDir's
    // machinery costs several times the read itself. Hidden names are left out.
    QStringList names = folderEntries(dir);
    names.removeIf([](const QString& name) { return name.startsWith(QLatin1Char('.')); });
    std::stable_sort(names.begin(), names.end(), naturalLess);
    return names;
}

} // namespace kestrevane::platform::sysfs
