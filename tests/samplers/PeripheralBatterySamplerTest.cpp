/*
 * Checks how UPower devices become the list of peripheral batteries, from plain conversion up to a
 * real D-Bus round trip. Two tests give hand-made values to static functions and compare the
 * result as text lines from describe(). The cadence test injects a counting reader and moves time
 * by hand through the MetricStore, waiting after each sample until the read has ended. The last
 * test starts a private bus, asks it before any service exists, then starts the mock, adds devices
 * and reads them; it is skipped when the bus address cannot be obtained.
 */
#include "samplers/PeripheralBatterySampler.h"

#include "HardwareSamplerSupport.h"
#include "core/MetricStore.h"

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QProcess>
#include <QStandardPaths>
#include <atomic>
#include <gtest/gtest.h>

using namespace kestrevane;
using platform::UPowerDevice;
using Kind = PeripheralBattery::Kind;

namespace {

// Fields without a parameter, such as powerSupply, isPresent and vendor, keep their defaults, so a
// test sets them afterwards where they decide the outcome.
UPowerDevice device(uint type, const char* model, std::optional<double> percentage, const char* nativePath = "",
                    const char* serial = "")
{
    UPowerDevice d;
    d.type = type;
    d.model = QString::fromUtf8(model);
    d.percentage = percentage;
    d.nativePath = QLatin1String(nativePath);
    d.serial = QLatin1String(serial);
    return d;
}

// One line per entry lets a single EXPECT_EQ check content and order together. A missing address
// or percentage prints as "-", and the kind prints as its raw number, so a mouse shows as 1.
QStringList describe(const std::vector<PeripheralBattery>& list)
{
    QStringList out;
    for (const auto& p : list) {
        out << QStringLiteral("%1|%2|%3|%4")
                   .arg(p.name)
                   .arg(rawValue(p.kind))
                   .arg(p.address.value_or(QStringLiteral("-")))
                   .arg(p.percent ? QString::number(*p.percent) : QStringLiteral("-"));
    }
    return out;
}

} // namespace

TEST(PeripheralBatterySampler, MapsUPowerDevices)
{
    // Type 2 alone does not exclude a device: this one is dropped for powering the machine, while
    // the earbuds below have the same type and stay.
    UPowerDevice laptopBattery = device(2, "5B10W13975", 75);
    laptopBattery.powerSupply = true;
    // The level of 40 is valid, so only isPresent can keep this device out.
    UPowerDevice absent = device(5, "Old Mouse", 40);
    absent.isPresent = false;
    // With an empty model the vendor becomes the displayed name.
    UPowerDevice vendorOnly = device(12, "", 64);
    vendorOnly.vendor = "Sony";
    const std::vector<UPowerDevice> devices = {
        laptopBattery,
        device(1, "AC", std::nullopt),                                       // line power
        device(5, "MX Master 3", 55.4, "hidpp_battery_0", "4082-a1b2c3d4"),  // serial is not an address
        device(17, "WH-1000XM4", 80, "/org/bluez/hci0/dev_AA_BB_CC_DD_EE_FF"),
        device(6, "K850", 90, "", "C0-FF-EE-00-11-22"),
        device(14, "Touch Pad", 100),
        device(2, "AirPods Pro", 45), // a battery that does not power the machine, named as earbuds
        device(28, "Magic Trackpad", 12),
        device(5, "Broken", 101),
        device(5, "Unknown level", std::nullopt),
        absent,
        vendorOnly,
    };
    // Entries are ordered by kind number, then by name. The address comes from the dev_ part of a
    // BlueZ path or from a serial shaped like one, in lower case with colons. A level of 55.4 ends
    // up as 55, 100 is accepted, and 101 or no level drops the device.
    EXPECT_EQ(describe(PeripheralBatterySampler::listFrom(devices)),
              (QStringList{"K850|0|c0:ff:ee:00:11:22|90", "MX Master 3|1|-|55", "Magic Trackpad|2|-|12",
                           "Touch Pad|2|-|100", "AirPods Pro|3|-|45", "WH-1000XM4|3|aa:bb:cc:dd:ee:ff|80",
                           "Sony|4|-|64"}));
    EXPECT_TRUE(PeripheralBatterySampler::listFrom(std::nullopt).empty());
}

TEST(PeripheralBatterySampler, DropsRepeatsByAddressThenByName)
{
    // A shared address makes two entries one even when the names differ, and the first one wins,
    // so 55 stays and 50 goes. The same name with two different addresses stays as two devices.
    PeripheralBattery mouse{"MX Master 3", Kind::mouse, QStringLiteral("aa:bb:cc:dd:ee:01"), 55, {}, {}, {}};
    PeripheralBattery sameAddress{"Mouse (Bluetooth)", Kind::mouse, QStringLiteral("aa:bb:cc:dd:ee:01"), 50, {}, {}, {}};
    PeripheralBattery otherAddress{"MX Master 3", Kind::mouse, QStringLiteral("aa:bb:cc:dd:ee:02"), 20, {}, {}, {}};
    // Without addresses the names decide, ignoring case and accents, so the second keyboard is
    // dropped and the level of 70 remains.
    PeripheralBattery cafe{"Café Keyboard", Kind::keyboard, {}, 70, {}, {}, {}};
    PeripheralBattery cafePlain{"CAFE keyboard", Kind::keyboard, {}, 71, {}, {}, {}};
    // Digits in names compare as numbers: 9 sorts before 10, where plain text order would put "Pad
    // 10" first.
    PeripheralBattery pad2{"Pad 10", Kind::controller, {}, 1, {}, {}, {}};
    PeripheralBattery pad1{"pad 9", Kind::controller, {}, 2, {}, {}, {}};
    const auto list = PeripheralBatterySampler::mergeAndSort({mouse, sameAddress, otherAddress, cafe, cafePlain, pad2, pad1});
    EXPECT_EQ(describe(list), (QStringList{"Café Keyboard|0|-|70", "MX Master 3|1|aa:bb:cc:dd:ee:01|55",
                                           "MX Master 3|1|aa:bb:cc:dd:ee:02|20", "pad 9|4|-|2", "Pad 10|4|-|1"}));
}

TEST(PeripheralBatterySampler, ReadsOnItsCadenceOneAtATime)
{
    // Atomic because the reader may run on a worker thread while the test thread reads the count.
    std::atomic<int> calls{0};
    PeripheralBatterySampler sampler([&calls]() -> std::optional<std::vector<UPowerDevice>> {
        ++calls;
        return std::vector<UPowerDevice>{device(5, "Mouse", 50)};
    });
    MetricStore store;
    // Time and panel are set before sample() because the sampler takes both from the store.
    // Waiting for the read to end keeps the count from changing during the checks that follow.
    auto at = [&store, &sampler](double seconds, std::optional<ModuleID> panel) {
        store.setMonotonicNow(seconds);
        store.setOpenPanel(panel);
        sampler.sample(store);
        return testsupport::waitUntil([&sampler] { return !sampler.reading(); });
    };
    ASSERT_TRUE(at(1000, std::nullopt)); // the first sample reads at once
    EXPECT_EQ(calls, 1);
    ASSERT_EQ(store.peripherals().size(), 1u);
    ASSERT_TRUE(at(1100, std::nullopt)); // 100 s, no panel: waits for 300 s
    EXPECT_EQ(calls, 1);
    ASSERT_TRUE(at(1100, ModuleID::bat)); // the battery panel opened: 30 s suffice
    EXPECT_EQ(calls, 2);
    // Only 20 s have passed since the read at 1100, so even the short interval is not over.
    ASSERT_TRUE(at(1120, ModuleID::dash));
    EXPECT_EQ(calls, 2);
    // Exactly 30 s after 1100: the limit itself is enough.
    ASSERT_TRUE(at(1130, ModuleID::dash));
    EXPECT_EQ(calls, 3);
    // The CPU panel does not shorten the interval: 1400 - 1130 = 270 s, still under 300.
    ASSERT_TRUE(at(1400, ModuleID::cpu));
    EXPECT_EQ(calls, 3);
    // 1430 - 1130 = 300 s, so the long interval includes its limit as well.
    ASSERT_TRUE(at(1430, ModuleID::cpu));
    EXPECT_EQ(calls, 4);
    ASSERT_TRUE(at(1460, ModuleID::power)); // the power draw panel shows the devices list too
    EXPECT_EQ(calls, 5);
}

namespace {

// A private session bus with a fake UPower from python3-dbusmock, both started here.
class FakeUPower {
public:
    // Any failure leaves address_ empty, which available() reports, so a machine without the tools
    // skips the test instead of failing it.
    FakeUPower()
    {
        const QString daemon = QStandardPaths::findExecutable(QStringLiteral("dbus-daemon"));
        python_ = QStringLiteral("/usr/bin/python3");
        // QProcess::execute() also returns a non-zero value when the interpreter cannot be
        // started, so this one check covers a missing python3 and a missing module.
        if (daemon.isEmpty() || QProcess::execute(python_, {"-c", "import dbusmock"}) != 0) {
            return;
        }
        // With --nofork the daemon stays a direct child, so killing bus_ really ends it. The
        // address is printed on standard output, where readLine() picks it up.
        bus_.start(daemon, {"--session", "--nofork", "--nopidfile", "--print-address=1"});
        if (!bus_.waitForStarted(5000) || !bus_.waitForReadyRead(5000)) {
            return;
        }
        address_ = QString::fromUtf8(bus_.readLine()).trimmed();
    }
    ~FakeUPower()
    {
        // The mock goes first because it is a client of the bus.
        for (QProcess* p : {&mock_, &bus_}) {
            if (p->state() != QProcess::NotRunning) {
                p->kill();
                p->waitForFinished(5000);
            }
        }
        // Qt keeps named connections for the whole process; without this a later connectToBus()
        // with the same name would return the old, dead connection.
        QDBusConnection::disconnectFromBus(kName);
    }
    bool available() const { return !address_.isEmpty(); }
    // Qt returns the open connection for a name it already knows, so repeated calls share one.
    QDBusConnection connection() const { return QDBusConnection::connectToBus(address_, kName); }

    bool startService()
    {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        // Points the mock's --session at the private bus instead of the bus of the logged-in user.
        env.insert("DBUS_SESSION_BUS_ADDRESS", address_);
        mock_.setProcessEnvironment(env);
        mock_.start(python_, {"-m", "dbusmock", "--session", "--template", "upower"});
        const QDBusConnection bus = connection();
        // start() returns before Python has claimed the service name, so calls made earlier would
        // find no UPower.
        return testsupport::waitUntil([&bus] {
            return bus.interface()->isServiceRegistered(QStringLiteral("org.freedesktop.UPower")).value();
        });
    }

    // Adds devices through the mock's own control interface.
    bool run(const QString& script)
    {
        QProcess p;
        // The script runs after this prelude and can use mock and dev(). A Python exception gives
        // a non-zero exit code and so returns false, as does a run longer than 10 s.
        p.start(python_, {"-c",
                          "import dbus, sys\n"
                          "bus = dbus.bus.BusConnection(sys.argv[1])\n"
                          "obj = bus.get_object('org.freedesktop.UPower', '/org/freedesktop/UPower')\n"
                          "mock = dbus.Interface(obj, 'org.freedesktop.DBus.Mock')\n"
                          "def dev(path, props):\n"
                          "    mock.AddObject(path, 'org.freedesktop.UPower.Device', props, [])\n"
                              + script,
                          address_});
        return p.waitForFinished(10000) && p.exitCode() == 0;
    }

private:
    static inline const QString kName = QStringLiteral("kestrevane-fake-upower");
    QString python_;
    QString address_;
    QProcess bus_;
    QProcess mock_;
};

} // namespace

TEST(PeripheralBatterySampler, ReadsAFakeUPowerOnAPrivateBus)
{
    FakeUPower fake;
    if (!fake.available()) {
        GTEST_SKIP() << "dbus-daemon or python3-dbusmock not installed";
    }
    // No UPower on the bus yet: unavailable, which the sampler turns into an empty list.
    EXPECT_FALSE(platform::UPowerClient(fake.connection(), 2000).devices().has_value());

    ASSERT_TRUE(fake.startService());
    // The two keyboards differ only in the case of their names and have no address, so they must
    // merge into one. They also lack IsPresent and PowerSupply, which shows that missing
    // properties do not exclude a device.
    ASSERT_TRUE(fake.run(
        "mock.AddDischargingBattery('mock_BAT', 'Mock Battery', 30.0, 1200)\n"
        "mock.AddAC('mock_AC', 'Mock AC')\n"
        "P = '/org/freedesktop/UPower/devices/'\n"
        "dev(P + 'mouse_hidpp_battery_0', {'Type': dbus.UInt32(5), 'Model': 'MX Master 3', 'NativePath': "
        "'hidpp_battery_0', 'Serial': '4082-a1b2c3d4', 'Percentage': dbus.Double(55.0), 'PowerSupply': False, "
        "'IsPresent': True})\n"
        "dev(P + 'headset_dev_AA_BB_CC_DD_EE_FF', {'Type': dbus.UInt32(17), 'Model': 'WH-1000XM4', 'NativePath': "
        "'/org/bluez/hci0/dev_AA_BB_CC_DD_EE_FF', 'Percentage': dbus.Double(80.0), 'PowerSupply': False})\n"
        "dev(P + 'keyboard_0', {'Type': dbus.UInt32(6), 'Model': 'K850', 'Percentage': dbus.Double(90.0)})\n"
        "dev(P + 'keyboard_1', {'Type': dbus.UInt32(6), 'Model': 'k850', 'Percentage': dbus.Double(90.0)})\n"));

    const auto devices = platform::UPowerClient(fake.connection(), 10000).devices();
    ASSERT_TRUE(devices.has_value());
    // The client filters nothing: battery, AC, mouse, headset and both keyboards make six. The
    // reduction to three entries happens in the sampler.
    EXPECT_EQ(devices->size(), 6u);

    const QDBusConnection bus = fake.connection();
    PeripheralBatterySampler sampler([bus]() { return platform::UPowerClient(bus, 10000).devices(); });
    MetricStore store;
    sampler.sample(store);
    ASSERT_TRUE(testsupport::waitUntil([&sampler] { return !sampler.reading(); }));
    EXPECT_EQ(describe(store.peripherals()),
              (QStringList{"K850|0|-|90", "MX Master 3|1|-|55", "WH-1000XM4|3|aa:bb:cc:dd:ee:ff|80"}));
}
