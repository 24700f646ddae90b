/*
 * Works in two stages, discovery and sampling. chips() hands each hwmon folder to readChip(),
 * which sorts attribute files into channels by their names and stores the chosen paths.
 * readValue() and readMaximum() later read those paths and scale the raw integers, so a channel
 * can be polled without listing its folder again. Sampling keeps no state, and a file that has
 * since vanished yields an absent value.
 */
#include "platform/HwmonReader.h"

#include "platform/HardwareSysfs.h"

#include <QFileInfo>
#include <QRegularExpression>
#include <algorithm>
#include <map>

namespace kestrevane::platform {

namespace {

std::optional<HwmonKind> kindFromPrefix(QStringView prefix)
{
    if (prefix == u"temp") return HwmonKind::temp;
    if (prefix == u"fan") return HwmonKind::fan;
    if (prefix == u"power") return HwmonKind::power;
    if (prefix == u"in") return HwmonKind::in;
    if (prefix == u"curr") return HwmonKind::curr;
    return std::nullopt;
}

} // namespace

QString hwmonKindPrefix(HwmonKind kind)
{
    switch (kind) {
    case HwmonKind::fan: return QStringLiteral("fan");
    case HwmonKind::power: return QStringLiteral("power");
    case HwmonKind::in: return QStringLiteral("in");
    case HwmonKind::curr: return QStringLiteral("curr");
    case HwmonKind::temp: break;
    }
    return QStringLiteral("temp");
}

double hwmonScale(HwmonKind kind, qint64 raw)
{
    switch (kind) {
    case HwmonKind::fan: return static_cast<double>(raw);
    // Power is in millionths, unlike the thousandths below: 15000000 gives 15.0 W.
    case HwmonKind::power: return static_cast<double>(raw) / 1e6;
    case HwmonKind::temp:
    case HwmonKind::in:
    case HwmonKind::curr: break;
    }
    // A temperature of 45500 gives 45.5, and a voltage of 12000 gives 12.0.
    return static_cast<double>(raw) / 1000.0;
}

HwmonReader::HwmonReader(QString sysRoot)
    : sysRoot_(std::move(sysRoot))
{
}

std::vector<HwmonChip> HwmonReader::chips() const
{
    std::vector<HwmonChip> result;
    const QString classDir = sysRoot_ + QStringLiteral("/class/hwmon");
    for (const QString& entry : sysfs::listEntries(classDir)) {
        if (!entry.startsWith(QLatin1String("hwmon"))) {
            continue;
        }
        if (auto chip = readChip(classDir + u'/' + entry)) {
            result.push_back(std::move(*chip));
        }
    }
    return result;
}

std::optional<HwmonChip> HwmonReader::readChip(const QString& path)
{
    if (!QFileInfo(path).isDir()) {
        return std::nullopt;
    }
    HwmonChip chip;
    chip.hwmon = QFileInfo(path).fileName();
    chip.path = path;
    chip.name = sysfs::readString(path + QStringLiteral("/name"));
    const QString device = path + QStringLiteral("/device");
    if (QFileInfo(device).isDir()) {
        chip.devicePath = device;
        // Old drivers keep their attributes in the device folder.
        if (chip.name.isEmpty()) {
            const QString deviceName = sysfs::readString(device + QStringLiteral("/name"));
            if (!deviceName.isEmpty()) {
                // The path moves only when the device folder supplied the name. The listing below
                // then reads that folder, while chip.hwmon keeps the hwmon folder's name.
                chip.name = deviceName;
                chip.path = device;
            }
        }
    }

    // The whole name must match: "temp1_input" splits into temp, 1 and input, while
    // "temp1_crit_alarm" is passed over.
    static const QRegularExpression attribute(
        QStringLiteral("^(temp|fan|power|in|curr)(\\d+)_(input|average|label|max|crit)$"));
    struct Files {
        QString input;
        QString average;
        QString label;
        QString max;
        QString crit;
    };
    // One channel's files turn up as separate entries, so they are gathered here first. The map
    // sorts by enum value and then by number, which gives the channels their order; reordering
    // HwmonKind would change it.
    std::map<std::pair<int, int>, Files> found; // (kind, index) -> files
    for (const QString& entry : sysfs::listEntries(chip.path)) {
        const auto match = attribute.match(entry);
        if (!match.hasMatch()) {
            continue;
        }
        const auto kind = kindFromPrefix(match.capturedView(1));
        bool ok = false;
        const int index = match.capturedView(2).toInt(&ok);
        // A number too large for an int fails the conversion and its file is skipped.
        if (!kind || !ok) {
            continue;
        }
        Files& files = found[{static_cast<int>(*kind), index}];
        const QString full = chip.path + u'/' + entry;
        const QStringView what = match.capturedView(3);
        if (what == u"input") files.input = full;
        else if (what == u"average") files.average = full;
        else if (what == u"label") files.label = full;
        else if (what == u"max") files.max = full;
        else files.crit = full;
    }
    for (const auto& [key, files] : found) {
        HwmonChannel channel;
        channel.kind = static_cast<HwmonKind>(key.first);
        channel.index = key.second;
        // Power meters report an average (amdgpu, older kernels) or an instant input.
        channel.inputPath = files.input.isEmpty() ? files.average : files.input;
        // Power prefers the average even when an input exists; other kinds use an average only
        // when there is no input.
        if (channel.kind == HwmonKind::power && !files.average.isEmpty()) {
            channel.inputPath = files.average;
        }
        // A channel with only a label or a limit has no value to read and is dropped.
        if (channel.inputPath.isEmpty()) {
            continue;
        }
        if (!files.label.isEmpty()) {
            channel.label = sysfs::readString(files.label);
        }
        // For temperatures the critical limit goes before the maximum: with temp1_max at 84000 and
        // temp1_crit at 100000, readMaximum() gives 100.0. Other kinds use their max file alone,
        // so a crit file without one leaves the path empty.
        channel.maxPath = channel.kind == HwmonKind::temp && !files.crit.isEmpty() ? files.crit : files.max;
        chip.channels.push_back(std::move(channel));
    }
    return chip;
}

std::optional<double> HwmonReader::readValue(const HwmonChannel& channel)
{
    const auto raw = sysfs::readInt(channel.inputPath);
    if (!raw) {
        return std::nullopt;
    }
    return hwmonScale(channel.kind, *raw);
}

std::optional<double> HwmonReader::readMaximum(const HwmonChannel& channel)
{
    // An empty path means discovery found no limit file; a stored path can still fail to read
    // below.
    if (channel.maxPath.isEmpty()) {
        return std::nullopt;
    }
    const auto raw = sysfs::readInt(channel.maxPath);
    if (!raw) {
        return std::nullopt;
    }
    return hwmonScale(channel.kind, *raw);
}

} // namespace kestrevane::platform
