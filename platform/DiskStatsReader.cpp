/*
 * Adds up the I/O counters of the machine's physical disks from /proc/diskstats. read takes each
 * line apart, asks isWholeDisk whether its name should count, and remembers that answer in
 * wholeDiskCache_, so sysfs is consulted once per name over the reader's life. The sums are
 * running totals, so a rate needs the difference between two reads.
 */
#include "platform/DiskStatsReader.h"

#include "platform/ProcText.h"

#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>

namespace kestrevane::platform {

DiskStatsReader::DiskStatsReader(QString root)
    : root_(std::move(root)),
      file_(rootedPath(root_, QStringLiteral("proc/diskstats"))),
      sysBlock_(rootedPath(root_, QStringLiteral("sys/block"))) {}

bool DiskStatsReader::isWholeDisk(const QByteArray& name) const {
    if (name.isEmpty() || name.startsWith("loop") || name.startsWith("ram") ||
        name.startsWith("zram") || name.startsWith("dm-") || name.startsWith("md")) {
        return false;
    }
    // Names with "/" (cciss/c0d0) appear under /sys/block with "!".
    QString sysName = QString::fromLocal8Bit(name);
    sysName.replace(QLatin1Char('/'), QLatin1Char('!'));
    if (QFileInfo(sysBlock_).isDir()) {
        const QString device = sysBlock_ + QLatin1Char('/') + sysName;
        if (!QFileInfo::exists(device)) return false; // partitions live below their disk
        // A device stacked on others (its "slaves" folder is not empty) is counted beneath.
        return folderEntries(device + QStringLiteral("/slaves")).isEmpty();
    }
    static const QRegularExpression partition(QStringLiteral(
        "^((sd|hd|vd|xvd)[a-z]+\\d+|(nvme\\d+n\\d+|mmcblk\\d+|nbd\\d+)p\\d+)$"));
    // Without sysfs the name alone decides: "sda1" and "nvme0n1p2" match as partitions, while
    // "sda" and "nvme0n1" do not and count as disks.
    return !partition.match(sysName).hasMatch();
}

std::optional<DiskCounters> DiskStatsReader::read() const {
    const auto text = file_.readBytes(1 << 20, &wholeAfterAShortFirstRead);
    if (!text) return std::nullopt;
    DiskCounters sum;
    bool any = false;
    forEachLine(*text, [&](QByteArrayView line) {
        // major minor name reads merged sectors ms writes merged sectors ms ...
        const auto f = splitFields(line);
        // The loop below reads fields 3 to 9, so ten are needed. A line that is too short or has a
        // bad number is skipped without spoiling the sum.
        if (f.size() < 10) return;
        std::uint64_t v[7] = {};
        for (int i = 0; i < 7; ++i) {
            const auto n = parseUnsigned(f[3 + i]);
            if (!n) return;
            v[i] = *n;
        }
        const QByteArray name = f[2].toByteArray();
        auto cached = wholeDiskCache_.constFind(name);
        if (cached == wholeDiskCache_.cend()) cached = wholeDiskCache_.insert(name, isWholeDisk(name));
        if (!cached.value()) return;
        any = true;
        // Of the seven values, 0 and 4 are completed reads and writes, 2 and 6 their sectors;
        // merged requests and times are unused.
        sum.readOps += v[0];
        sum.readBytes += v[2] * 512; // diskstats sectors are always 512 bytes
        sum.writeOps += v[4];
        sum.writeBytes += v[6] * 512;
    });
    // Keeps "no disk found" apart from disks that have done no I/O yet, whose sum is a valid zero.
    if (!any) return std::nullopt;
    return sum;
}

} // namespace kestrevane::platform
