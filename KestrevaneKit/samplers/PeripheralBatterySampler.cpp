/*
 * Turns UPower's device list into the store's list of peripheral batteries. sample() decides on
 * each tick whether a read is due and sends the source and listFrom() to a background task; there
 * each device is converted or dropped, repeats are removed and the rest sorted. The finished list
 * comes back in a callback that ends the read and publishes the list if it differs. The conversion
 * steps are static and touch no member, so the worker shares no state with the sampler.
 */
#include "samplers/PeripheralBatterySampler.h"

#include "core/MetricStore.h"
#include "core/NaturalOrder.h"
#include "samplers/SensorsSamplerWork.h"

#include <QPointer>
#include <QRegularExpression>
#include <algorithm>
#include <cmath>

namespace kestrevane {

using platform::UPowerDevice;
using platform::UPowerType;
using Kind = PeripheralBattery::Kind;

namespace {

// Makes names comparable regardless of case and accents. Decomposing first splits "é" into "e" and
// a separate mark, which the loop can then drop, so "Café" and "CAFE" both give "cafe".
QString foldName(const QString& name)
{
    const QString decomposed = name.normalized(QString::NormalizationForm_D);
    QString folded;
    folded.reserve(decomposed.size());
    for (const QChar c : decomposed) {
        const auto category = c.category();
        if (category == QChar::Mark_NonSpacing || category == QChar::Mark_SpacingCombining || category == QChar::Mark_Enclosing) {
            continue;
        }
        folded.append(c);
    }
    return folded.toCaseFolded();
}

// Takes the serial if the whole of it is a hardware address, else looks for one inside the native
// path. Both forms end in lower case with colons, so mergeAndSort can compare them as plain text.
std::optional<QString> addressOf(const UPowerDevice& device)
{
    static const QRegularExpression mac(QStringLiteral("^([0-9A-Fa-f]{2}[:-]){5}[0-9A-Fa-f]{2}$"));
    static const QRegularExpression bluezPath(QStringLiteral("dev_(([0-9A-Fa-f]{2}_){5}[0-9A-Fa-f]{2})"));
    const QString serial = device.serial.trimmed();
    if (mac.match(serial).hasMatch()) {
        return serial.toLower().replace(u'-', u':');
    }
    const auto match = bluezPath.match(device.nativePath);
    if (match.hasMatch()) {
        return match.captured(1).toLower().replace(u'_', u':');
    }
    return std::nullopt;
}

} // namespace

PeripheralBatterySampler::PeripheralBatterySampler(Source source, QObject* parent)
    : QObject(parent)
    , source_(std::move(source))
{
    if (!source_) {
        // The client is created within each call, so it lives and is used on the thread that runs
        // the source.
        source_ = []() { return platform::UPowerClient(QDBusConnection::systemBus(), 10000).devices(); };
    }
}

// The first match wins, so a "Keyboard with Trackpad" counts as a trackpad.
Kind PeripheralBatterySampler::kindFromName(const QString& name)
{
    const QString lower = name.toLower();
    if (lower.contains(QLatin1String("airpods")) || lower.contains(QLatin1String("beats"))) return Kind::headphones;
    if (lower.contains(QLatin1String("trackpad"))) return Kind::trackpad;
    if (lower.contains(QLatin1String("keyboard"))) return Kind::keyboard;
    if (lower.contains(QLatin1String("mouse"))) return Kind::mouse;
    return Kind::other;
}

std::optional<PeripheralBattery> PeripheralBatterySampler::fromUPower(const UPowerDevice& device)
{
    if (platform::isMachinePowerDevice(device) || !device.isPresent || !device.percentage) {
        return std::nullopt;
    }
    const double level = *device.percentage;
    // The isfinite test is needed because NaN compares false with both bounds and would pass them.
    if (!std::isfinite(level) || level < 0 || level > 100) {
        return std::nullopt;
    }
    const QString name = !device.model.trimmed().isEmpty() ? device.model.trimmed() : device.vendor.trimmed();
    if (name.isEmpty()) {
        return std::nullopt;
    }
    PeripheralBattery battery;
    battery.name = name;
    switch (static_cast<UPowerType>(device.type)) {
    case UPowerType::mouse: battery.kind = Kind::mouse; break;
    case UPowerType::keyboard: battery.kind = Kind::keyboard; break;
    case UPowerType::touchpad: battery.kind = Kind::trackpad; break;
    case UPowerType::gamingInput: battery.kind = Kind::controller; break;
    case UPowerType::headset:
    case UPowerType::speakers:
    case UPowerType::headphones:
    case UPowerType::otherAudio: battery.kind = Kind::headphones; break;
    // Types without a case of their own, including values the enum doesn't name, are judged by the
    // device's name.
    default: battery.kind = kindFromName(name); break;
    }
    battery.address = addressOf(device);
    battery.percent = static_cast<int>(std::lround(level));
    return battery;
}

// Two addresses settle the matter: two mice of the same model with different addresses both stay.
// If either lacks one, the folded names decide. The first of a pair is kept, so the input order
// matters.
std::vector<PeripheralBattery> PeripheralBatterySampler::mergeAndSort(const std::vector<PeripheralBattery>& devices)
{
    std::vector<PeripheralBattery> list;
    for (const PeripheralBattery& device : devices) {
        const bool repeat = std::any_of(list.begin(), list.end(), [&device](const PeripheralBattery& kept) {
            if (kept.address && device.address) {
                return *kept.address == *device.address;
            }
            return foldName(kept.name) == foldName(device.name);
        });
        if (!repeat) {
            list.push_back(device);
        }
    }
    const NaturalOrder order; // the user's locale
    // Kinds are ordered by their raw values, so renumbering them reorders the list. The stable
    // sort keeps the input order where kind and name tie.
    std::stable_sort(list.begin(), list.end(), [&order](const PeripheralBattery& a, const PeripheralBattery& b) {
        if (a.kind != b.kind) {
            return rawValue(a.kind) < rawValue(b.kind);
        }
        return order(a.name, b.name);
    });
    return list;
}

std::vector<PeripheralBattery> PeripheralBatterySampler::listFrom(const std::optional<std::vector<UPowerDevice>>& devices)
{
    // A failed read gives the same empty list as having no devices, so sample() then clears what
    // was shown.
    if (!devices) {
        return {};
    }
    std::vector<PeripheralBattery> found;
    for (const UPowerDevice& device : *devices) {
        if (auto battery = fromUPower(device)) {
            found.push_back(std::move(*battery));
        }
    }
    return mergeAndSort(found);
}

void PeripheralBatterySampler::sample(MetricStore& store)
{
    const double now = store.monotonicNow();
    // Without an earlier read the first tick starts one at once.
    if (lastRead_) {
        const auto panel = store.openPanel();
        // The power draw panel shows the battery panel, devices list included.
        const bool listShown =
            panel && (*panel == ModuleID::dash || *panel == ModuleID::bat || *panel == ModuleID::power);
        // The interval is chosen anew on each tick: if a panel that shows the list opens 40 s
        // after the last read, the next tick reads.
        const double interval = listShown ? 30.0 : 300.0;
        if (now - *lastRead_ < interval) {
            return;
        }
    }
    // Tested before lastRead_ is set, so a read that falls due while another runs stays due and
    // starts on the first tick after it ends.
    if (reading_) {
        return;
    }
    reading_ = true;
    lastRead_ = now;
    // The store may be gone by the time the read ends, so the callback tests this guard before
    // using it.
    QPointer<MetricStore> storeGuard(&store);
    samplerwork::runInBackground(
        this, [source = source_]() { return listFrom(source()); },
        [this, storeGuard](std::vector<PeripheralBattery> list) {
            reading_ = false;
            // Publishing only a changed list spares the store an update that says nothing new.
            if (storeGuard && list != storeGuard->peripherals()) {
                storeGuard->setPeripherals(list);
            }
        },
        samplerwork::busPool());
}

} // namespace kestrevane
