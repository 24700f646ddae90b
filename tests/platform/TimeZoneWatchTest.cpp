// The time-zone watch: a replaced or rewritten localtime file, and timedated's signal on a bus.
#include "core/EventLoopWait.h"
#include "platform/TimeZoneWatch.h"
#include "support/PrivateBus.h"

#include <QDBusMessage>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <cstdio>
#include <gtest/gtest.h>

namespace kestrevane::platform {
namespace {

// Truncating keeps the same file and changes its contents, unlike the rename in relink. A short
// write counts as failure, and the file is closed on return.
bool writeFile(const QString& path, const QByteArray& bytes) {
    QFile file(path);
    return file.open(QIODevice::WriteOnly | QIODevice::Truncate) && file.write(bytes) == bytes.size();
}

// Replaces the link the way timedated does: a new link renamed over the old one.
bool relink(const QDir& dir, const QString& target) {
    // QFile::link does not replace an existing name, so the link is made under a spare one first.
    // The rename then swaps it in as one step, and localtime is never missing. Both names are in
    // one folder because rename cannot cross file systems.
    const QString fresh = dir.filePath(QStringLiteral("localtime.new"));
    return QFile::link(dir.filePath(target), fresh) &&
           std::rename(fresh.toLocal8Bit().constData(), dir.filePath(QStringLiteral("localtime")).toLocal8Bit().constData()) == 0;
}

TEST(TimeZoneWatch, SeesTheLocaltimeLinkReplacedAndItsTargetRewritten) {
    QTemporaryDir temp;
    ASSERT_TRUE(temp.isValid());
    const QDir dir(temp.path());
    ASSERT_TRUE(writeFile(dir.filePath(QStringLiteral("Berlin")), "TZif-berlin"));
    ASSERT_TRUE(writeFile(dir.filePath(QStringLiteral("Tokyo")), "TZif-tokyo"));
    ASSERT_TRUE(QFile::link(dir.filePath(QStringLiteral("Berlin")), dir.filePath(QStringLiteral("localtime"))));

    // No connection was opened under this name, so the object is a disconnected one and the
    // changes counted here can come only from the files.
    TimeZoneWatch watch(dir.filePath(QStringLiteral("localtime")), QDBusConnection(QStringLiteral("no-bus")));
    testsupport::SignalCounter changes(&watch, &TimeZoneWatch::changed);

    // An unrelated file in the folder, then the real change.
    ASSERT_TRUE(writeFile(dir.filePath(QStringLiteral("hostname")), "box"));
    ASSERT_TRUE(relink(dir, QStringLiteral("Tokyo")));
    ASSERT_TRUE(testsupport::spinUntil([&] { return changes.count() >= 1; }, 5000));
    // The wait above ends at the first signal. This extra time lets a second one for the same
    // replacement, or a late one for hostname, arrive and spoil the exact count.
    testsupport::spinFor(100);
    // The next wait is for a count of at least 1 again, so it relies on take() starting the count
    // anew.
    EXPECT_EQ(changes.take(), 1);

    // The new target is watched: rewriting it in place is a change too.
    ASSERT_TRUE(writeFile(dir.filePath(QStringLiteral("Tokyo")), "TZif-tokyo-2026b"));
    EXPECT_TRUE(testsupport::spinUntil([&] { return changes.count() >= 1; }, 5000));
}

void emitPropertiesChanged(QDBusConnection& bus, const QString& interfaceName, const QVariantMap& changed,
                           const QStringList& invalidated) {
    // The arguments follow the standard PropertiesChanged signal: the interface, the changed
    // properties with their values, then the names of those invalidated without a value.
    QDBusMessage signal = QDBusMessage::createSignal(QStringLiteral("/org/freedesktop/timedate1"),
                                                     QStringLiteral("org.freedesktop.DBus.Properties"),
                                                     QStringLiteral("PropertiesChanged"));
    signal << interfaceName << changed << invalidated;
    ASSERT_TRUE(bus.send(signal));
}

TEST(TimeZoneWatch, FollowsTimedatedOnTheBusAndOnlyItsTimezone) {
    testsupport::PrivateBus bus;
    if (!bus.available()) {
        GTEST_SKIP() << "dbus-daemon not installed";
    }
    QTemporaryDir temp;
    ASSERT_TRUE(temp.isValid());
    // No localtime is ever made in this folder, so the changes counted come from the bus.
    TimeZoneWatch watch(QDir(temp.path()).filePath(QStringLiteral("localtime")), bus.connect(QStringLiteral("tz-watch")));
    testsupport::SignalCounter changes(&watch, &TimeZoneWatch::changed);

    // Each connection has its own unique name on the bus, and only this one goes on to own
    // timedated's service name. The stranger's signal below carries the same path, interface and
    // value as the real one, so the sender is the only difference.
    QDBusConnection timedated = bus.connect(QStringLiteral("tz-timedated"));
    QDBusConnection stranger = bus.connect(QStringLiteral("tz-stranger"));
    ASSERT_TRUE(timedated.registerService(QStringLiteral("org.freedesktop.timedate1")));
    const QString iface = QStringLiteral("org.freedesktop.timedate1");

    // Someone else's signal, another property, then the zone itself (as a value and invalidated).
    emitPropertiesChanged(stranger, iface, {{QStringLiteral("Timezone"), QStringLiteral("Asia/Tokyo")}}, {});
    // There is no wait after the stranger's signal or this one. If either were counted, the total
    // at the end would be above 2.
    emitPropertiesChanged(timedated, iface, {{QStringLiteral("NTP"), true}}, {});
    emitPropertiesChanged(timedated, iface, {{QStringLiteral("Timezone"), QStringLiteral("Asia/Tokyo")}}, {});
    ASSERT_TRUE(testsupport::spinUntil([&] { return changes.count() >= 1; }, 5000));
    // Here the zone appears only by name with no new value, so a watch that looked at the changed
    // map alone would miss it.
    emitPropertiesChanged(timedated, iface, {}, {QStringLiteral("Timezone")});
    ASSERT_TRUE(testsupport::spinUntil([&] { return changes.count() >= 2; }, 5000));
    testsupport::spinFor(100);
    // Four signals were sent and two count: the zone as a value and the zone invalidated.
    EXPECT_EQ(changes.count(), 2);
}

} // namespace
} // namespace kestrevane::platform
