/*
 * Answers three separate questions about a mounted volume, with the paths it opens placed below
 * root_. Space is looked up by mount point, while label and isInternal start from the device and
 * share deviceName, which isInternal needs only as a fallback. Nothing but the root is kept, so
 * each call looks at the file system afresh.
 */
#include "platform/VolumeDetailsReader.h"

#include "platform/ProcText.h"

#include <QDir>
#include <QFileInfo>
#include <sys/statvfs.h>

namespace kestrevane::platform {
namespace {

// "\x20" escapes of udev's by-label names.
QString decodeUdevName(const QString& name) {
    QByteArray bytes = name.toUtf8();
    QByteArray out;
    for (qsizetype i = 0; i < bytes.size(); ++i) {
        // The bound ensures that both hex digits exist. In "My\x20Disk" the escape starts at i =
        // 2, the digits at 4 and 5 give a space, and i ends at 5 so that the loop goes on with
        // "D". Working on bytes lets several escapes form one UTF-8 character.
        if (bytes[i] == '\\' && i + 3 < bytes.size() && bytes[i + 1] == 'x') {
            bool ok = false;
            const int value = bytes.mid(i + 2, 2).toInt(&ok, 16);
            if (ok) {
                out.append(static_cast<char>(value));
                i += 3;
                continue;
            }
        }
        out.append(bytes[i]);
    }
    return QString::fromUtf8(out);
}

// The kernel name of a device node path ("/dev/mapper/root" -> "dm-0" through its link).
QString deviceName(const QString& root, const QString& source) {
    // Sources that are no device node, such as "tmpfs", give an empty name, which the callers take
    // as "no device".
    if (!source.startsWith(QStringLiteral("/dev/"))) return {};
    const QFileInfo info(rootedPath(root, source.mid(1)));
    if (info.isSymLink()) return QFileInfo(info.symLinkTarget()).fileName();
    return info.fileName();
}

} // namespace

VolumeDetailsReader::VolumeDetailsReader(QString root) : root_(std::move(root)) {}

std::optional<VolumeSpace> VolumeDetailsReader::space(const QString& mountPoint) const {
    const QString path = rootedPath(root_, mountPoint.startsWith(QLatin1Char('/')) ? mountPoint.mid(1) : mountPoint);
    struct statvfs st {};
    if (::statvfs(path.toLocal8Bit().constData(), &st) != 0) return std::nullopt;
    // The block counts are in units of f_frsize, with f_bsize standing in when that is zero: 1000
    // blocks of 4096 give 4096000 bytes.
    const std::uint64_t unit = st.f_frsize ? st.f_frsize : st.f_bsize;
    return VolumeSpace{static_cast<std::uint64_t>(st.f_blocks) * unit, static_cast<std::uint64_t>(st.f_bavail) * unit,
                       static_cast<std::uint64_t>(st.f_bfree) * unit};
}

std::optional<QString> VolumeDetailsReader::label(const MountEntry& entry) const {
    const QString name = deviceName(root_, entry.source);
    if (name.isEmpty()) return std::nullopt;
    const QString folder = rootedPath(root_, QStringLiteral("dev/disk/by-label"));
    QStringList labels = folderEntries(folder);
    // Sorting makes the choice repeatable when several labels point at the same device.
    labels.sort();
    for (const QString& link : labels) {
        const QFileInfo info(folder + QLatin1Char('/') + link);
        if (!info.isSymLink()) continue;
        if (QFileInfo(info.symLinkTarget()).fileName() == name) {
            const QString text = decodeUdevName(link);
            if (!text.isEmpty()) return text;
        }
    }
    return std::nullopt;
}

bool VolumeDetailsReader::isInternal(const MountEntry& entry) const {
    QString sysPath = rootedPath(root_, QStringLiteral("sys/dev/block/") + entry.device);
    // /sys/dev/block is keyed by device number, such as "8:1". File systems like Btrfs report an
    // anonymous number without an entry there, so the name from the mount source is tried next.
    if (!QFileInfo::exists(sysPath)) {
        const QString name = deviceName(root_, entry.source);
        if (name.isEmpty()) return false;
        sysPath = rootedPath(root_, QStringLiteral("sys/class/block/") + name);
        if (!QFileInfo::exists(sysPath)) return false;
    }
    const QString canonical = QFileInfo(sysPath).canonicalFilePath();
    if (canonical.isEmpty()) return false;
    // The canonical path spells out the parent devices, so a disk on USB has a component such as
    // "/usb1" in it.
    if (canonical.contains(QStringLiteral("/usb"))) return false;
    // A partition's "removable" flag lives on its disk, one folder up.
    for (const QString& dir : {canonical, QFileInfo(canonical).path()}) {
        // The first readable flag decides; with none in either folder the device counts as
        // internal.
        if (const auto flag = readFileBytes(dir + QStringLiteral("/removable"), 16)) {
            return flag->trimmed() == "0";
        }
    }
    return true;
}

} // namespace kestrevane::platform
