#pragma once
// Mounted file systems from /proc/self/mountinfo, with pseudo, virtual and network file systems
// left out, each device listed once.
#include <QByteArray>
#include <QString>
#include <optional>
#include <vector>

namespace kestrevane::platform {

struct MountEntry {
    QString mountPoint;   // as the system sees it ("/", "/home", "/media/usb")
    QString fsType;       // "ext4", "btrfs", "vfat" ...
    QString source;       // "/dev/nvme0n1p2"
    QString device;       // "major:minor"
    bool operator==(const MountEntry&) const = default;
};

class MountInfoReader {
public:
    explicit MountInfoReader(QString root = QStringLiteral("/"));
    // Nothing when the file cannot be read.
    std::optional<std::vector<MountEntry>> read() const;
    static std::vector<MountEntry> parse(const QByteArray& text);
    // Whether a file-system type is a pseudo, virtual or network one.
    static bool isExcludedType(const QString& fsType);
    // Decodes the octal escapes (\040 ...) of mountinfo fields.
    static QString unescape(QByteArrayView field);

private:
    QString path_;
};

} // namespace kestrevane::platform
