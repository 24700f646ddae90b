/*
 * Turns the kernel's mount table into a list of local volumes. Each line of proc/self/mountinfo is
 * split, decoded and filtered by type, by mounted folder and by mount point. Those left are
 * reduced to one entry per device, in the kernel's order, except that the root file system
 * displaces its device's earlier entry and goes to the front. The file is read by name and in full
 * each time.
 */
#include "platform/MountInfoReader.h"

#include "platform/ProcText.h"

#include <QSet>

namespace kestrevane::platform {

MountInfoReader::MountInfoReader(QString root)
    : path_(rootedPath(root, QStringLiteral("proc/self/mountinfo"))) {}

std::optional<std::vector<MountEntry>> MountInfoReader::read() const {
    const auto text = readFileBytes(path_, 4 << 20);
    if (!text) return std::nullopt;
    return parse(*text);
}

// The match is exact and case-sensitive, and FUSE types are listed with their subtype, so
// "fuse.sshfs" is excluded while an unlisted "fuse.x" is kept.
bool MountInfoReader::isExcludedType(const QString& fsType) {
    static const QSet<QString> excluded = {
        // kernel and virtual file systems
        QStringLiteral("proc"), QStringLiteral("sysfs"), QStringLiteral("devtmpfs"),
        QStringLiteral("devpts"), QStringLiteral("tmpfs"), QStringLiteral("ramfs"),
        QStringLiteral("cgroup"), QStringLiteral("cgroup2"), QStringLiteral("securityfs"),
        QStringLiteral("debugfs"), QStringLiteral("tracefs"), QStringLiteral("configfs"),
        QStringLiteral("fusectl"), QStringLiteral("mqueue"), QStringLiteral("hugetlbfs"),
        QStringLiteral("pstore"), QStringLiteral("bpf"), QStringLiteral("binfmt_misc"),
        QStringLiteral("autofs"), QStringLiteral("efivarfs"), QStringLiteral("rpc_pipefs"),
        QStringLiteral("nsfs"), QStringLiteral("selinuxfs"), QStringLiteral("squashfs"),
        QStringLiteral("overlay"), QStringLiteral("aufs"), QStringLiteral("nfsd"),
        QStringLiteral("fuse.gvfsd-fuse"), QStringLiteral("fuse.portal"),
        QStringLiteral("fuse.lxcfs"), QStringLiteral("devfs"), QStringLiteral("none"),
        // network file systems (not local volumes)
        QStringLiteral("nfs"), QStringLiteral("nfs4"), QStringLiteral("cifs"),
        QStringLiteral("smb3"), QStringLiteral("smbfs"), QStringLiteral("9p"),
        QStringLiteral("fuse.sshfs"), QStringLiteral("ceph"), QStringLiteral("glusterfs"),
        QStringLiteral("afs"), QStringLiteral("davfs"), QStringLiteral("fuse.rclone"),
    };
    return excluded.contains(fsType);
}

QString MountInfoReader::unescape(QByteArrayView field) {
    QByteArray out;
    out.reserve(field.size());
    for (qsizetype i = 0; i < field.size(); ++i) {
        const char c = field[i];
        // A backslash counts as an escape only with three octal digits after it; otherwise it is
        // copied as it stands. The first digit stops at 3 because \377 is 255, the largest byte.
        if (c == '\\' && i + 3 < field.size() + 0 && field[i + 1] >= '0' && field[i + 1] <= '3' &&
            field[i + 2] >= '0' && field[i + 2] <= '7' && field[i + 3] >= '0' && field[i + 3] <= '7') {
            // For \040 this gives 0 * 64 + 4 * 8 + 0 = 32, a space.
            out.append(static_cast<char>((field[i + 1] - '0') * 64 + (field[i + 2] - '0') * 8 +
                                         (field[i + 3] - '0')));
            i += 3;
        } else {
            out.append(c);
        }
    }
    // Decoded only after all bytes are joined, since a multi-byte character may be spread over
    // several escapes.
    return QString::fromUtf8(out);
}

std::vector<MountEntry> MountInfoReader::parse(const QByteArray& text) {
    std::vector<MountEntry> entries;
    QSet<QString> devices;
    forEachLine(text, [&](QByteArrayView line) {
        // id parent major:minor root mountpoint options [optional...] - fstype source superoptions
        const auto f = splitFields(line);
        // The number of optional fields varies, so type and source are found relative to the lone
        // "-", which can't come before index 6. In "29 1 8:2 / /home rw shared:1 - ext4 /dev/sda2
        // rw" it is at 7, the type at 8 and the source at 9.
        qsizetype dash = -1;
        for (qsizetype i = 6; i < f.size(); ++i) {
            if (f[i] == "-") { dash = i; break; }
        }
        if (f.size() < 7 || dash < 0 || dash + 2 >= f.size()) return;
        MountEntry entry;
        entry.device = QString::fromLatin1(f[2]);
        entry.mountPoint = unescape(f[4]);
        entry.fsType = QString::fromLatin1(f[dash + 1]);
        entry.source = unescape(f[dash + 2]);
        if (isExcludedType(entry.fsType)) return;
        // A bind mount of a folder inside a file system is not a volume of its own.
        const bool wholeFs = f[3] == "/";
        const bool isRoot = entry.mountPoint == QStringLiteral("/");
        // The root mount is kept even when it shows only a folder of its file system, as with a
        // btrfs subvolume mounted at "/".
        if (!wholeFs && !isRoot) return;
        if (entry.mountPoint.startsWith(QStringLiteral("/proc/")) ||
            entry.mountPoint.startsWith(QStringLiteral("/sys/")) ||
            entry.mountPoint.startsWith(QStringLiteral("/dev/"))) {
            return;
        }
        if (isRoot) {
            // The root file system always takes its device's place, wherever it was listed.
            std::erase_if(entries, [&](const MountEntry& e) { return e.device == entry.device; });
            entries.insert(entries.begin(), entry);
            // Recorded so that later mounts of the same device are skipped.
            devices.insert(entry.device);
            return;
        }
        if (devices.contains(entry.device)) return; // the same file system mounted again
        devices.insert(entry.device);
        entries.push_back(entry);
    });
    return entries;
}

} // namespace kestrevane::platform
