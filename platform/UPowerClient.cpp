/*
 * Asks UPower for its device paths and then for each device's properties, one blocking call after
 * another, and turns the replies into plain structs. A single deadline covers the whole sequence.
 * A failed enumeration, or a deadline found expired before a device is asked, voids the whole
 * result, while one unreadable device is merely skipped. The small helpers unwrap each value and
 * check its exact type, so an odd value falls back to a default instead of being converted.
 */
#include "platform/UPowerClient.h"

#include <QDBusArgument>
#include <QDBusMessage>
#include <QDBusObjectPath>
#include <QDBusVariant>
#include <QDeadlineTimer>
#include <QVariantMap>
#include <cmath>

namespace kestrevane::platform {

namespace {

const QString kService = QStringLiteral("org.freedesktop.UPower");
const QString kPath = QStringLiteral("/org/freedesktop/UPower");
const QString kDeviceInterface = QStringLiteral("org.freedesktop.UPower.Device");

// Strips one QDBusVariant layer so that the type checks of the callers see the payload's own type;
// other values pass through unchanged.
QVariant plain(const QVariant& value)
{
    if (value.canConvert<QDBusVariant>() && value.userType() == qMetaTypeId<QDBusVariant>()) {
        return value.value<QDBusVariant>().variant();
    }
    return value;
}

QString text(const QVariantMap& map, const char* key)
{
    const QVariant v = plain(map.value(QLatin1String(key)));
    return v.typeId() == QMetaType::QString ? v.toString() : QString();
}

// Keeps "missing or not a boolean" apart from false, so that each caller picks its own default:
// devices() takes false for PowerSupply but true for IsPresent.
std::optional<bool> flag(const QVariantMap& map, const char* key)
{
    const QVariant v = plain(map.value(QLatin1String(key)));
    if (v.typeId() != QMetaType::Bool) {
        return std::nullopt;
    }
    return v.toBool();
}

} // namespace

// Line power counts whatever its powerSupply flag says. A battery or UPS needs the flag too, so
// type 2 with powerSupply false is taken for a peripheral.
bool isMachinePowerDevice(const UPowerDevice& device)
{
    if (device.type == static_cast<uint>(UPowerType::linePower)) {
        return true;
    }
    return device.powerSupply
        && (device.type == static_cast<uint>(UPowerType::battery) || device.type == static_cast<uint>(UPowerType::ups));
}

UPowerClient::UPowerClient(QDBusConnection bus, int timeoutMs)
    : bus_(std::move(bus))
    , timeoutMs_(timeoutMs)
{
}

std::optional<std::vector<UPowerDevice>> UPowerClient::devices() const
{
    if (!bus_.isConnected()) {
        return std::nullopt;
    }
    const QDeadlineTimer deadline(timeoutMs_);
    // Each call gets only what is left of the budget: with 10000 ms and 3200 spent, the next may
    // take 6800. The floor of 1 keeps the timeout positive when the deadline has just passed.
    auto remaining = [&deadline]() { return static_cast<int>(std::max<qint64>(1, deadline.remainingTime())); };

    const QDBusMessage enumerate = QDBusMessage::createMethodCall(kService, kPath, kService, QStringLiteral("EnumerateDevices"));
    const QDBusMessage reply = bus_.call(enumerate, QDBus::Block, remaining());
    if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().size() != 1) {
        return std::nullopt;
    }
    QList<QDBusObjectPath> paths;
    const QVariant first = reply.arguments().constFirst();
    // The list can arrive still marshalled or already converted, and both forms are accepted. The
    // signature is compared first because operator>> returns no error for a wrong shape.
    if (first.userType() == qMetaTypeId<QDBusArgument>()) {
        const QDBusArgument arg = first.value<QDBusArgument>();
        if (arg.currentSignature() != QLatin1String("ao")) {
            return std::nullopt;
        }
        arg >> paths;
    } else if (first.canConvert<QList<QDBusObjectPath>>()) {
        paths = first.value<QList<QDBusObjectPath>>();
    } else {
        return std::nullopt;
    }

    std::vector<UPowerDevice> result;
    for (const QDBusObjectPath& path : paths) {
        if (deadline.hasExpired()) {
            return std::nullopt;
        }
        QDBusMessage getAll = QDBusMessage::createMethodCall(kService, path.path(),
            QStringLiteral("org.freedesktop.DBus.Properties"), QStringLiteral("GetAll"));
        getAll << kDeviceInterface;
        const QDBusMessage props = bus_.call(getAll, QDBus::Block, remaining());
        if (props.type() != QDBusMessage::ReplyMessage || props.arguments().size() != 1) {
            // A device may vanish between the enumeration and this call, which should not cost the
            // others.
            continue;
        }
        QVariantMap map;
        const QVariant value = props.arguments().constFirst();
        if (value.userType() == qMetaTypeId<QDBusArgument>()) {
            const QDBusArgument arg = value.value<QDBusArgument>();
            if (arg.currentSignature() != QLatin1String("a{sv}")) {
                continue;
            }
            arg >> map;
        } else {
            map = value.toMap();
        }
        UPowerDevice device;
        device.objectPath = path.path();
        device.nativePath = text(map, "NativePath");
        device.vendor = text(map, "Vendor");
        device.model = text(map, "Model");
        device.serial = text(map, "Serial");
        const QVariant type = plain(map.value(QStringLiteral("Type")));
        device.type = type.typeId() == QMetaType::UInt ? type.toUInt() : 0;
        device.powerSupply = flag(map, "PowerSupply").value_or(false);
        device.isPresent = flag(map, "IsPresent").value_or(true);
        const QVariant percentage = plain(map.value(QStringLiteral("Percentage")));
        // NaN and infinity leave the percentage absent; a NaN would also make a device compare
        // unequal to itself.
        if (percentage.typeId() == QMetaType::Double && std::isfinite(percentage.toDouble())) {
            device.percentage = percentage.toDouble();
        }
        result.push_back(std::move(device));
    }
    return result;
}

} // namespace kestrevane::platform
