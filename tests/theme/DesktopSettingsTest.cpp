/*
 * Checks how desktop preferences turn into settings, first through the plain conversions and
 * environment overrides, then through a live source fed by a fake portal. The second test puts two
 * peers on a private bus: one exports the portal, the other is handed to the source. Portal and
 * source both live on the test's thread, so calls and signals are handled only while waitFor pumps
 * the event loop. The portal's values, service and object have to be in place before
 * source.start().
 */
#include "support/PrivateBus.h"
#include "support/TestSupport.h"
#include "theme/DesktopSettings.h"

#include <QCoreApplication>
#include <QDBusConnection>
#include <QDBusContext>
#include <QDBusMessage>
#include <QDBusVariant>
#include <QElapsedTimer>
#include <QMap>
#include <gtest/gtest.h>

#include <functional>

using namespace kestrevane;

namespace {

// Stands in for the desktop's settings portal on a private bus.
class FakePortal : public QObject, protected QDBusContext {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.portal.Settings")
public:
    // The tests fill this before the object is exported; a missing entry is answered with an
    // error, not with an empty value.
    QMap<QString, QVariant> values; // "group/key" -> value

public slots:
    QDBusVariant Read(const QString& group, const QString& key) {
        const auto it = values.constFind(group + QLatin1Char('/') + key);
        if (it == values.constEnd()) {
            // sendErrorReply answers the D-Bus call itself and turns off the automatic reply, so
            // the empty value returned next is not sent.
            sendErrorReply(QStringLiteral("org.freedesktop.portal.Error.NotFound"), QStringLiteral("not found"));
            return {};
        }
        // The portal nests the value in a second variant.
        return QDBusVariant(QVariant::fromValue(QDBusVariant(*it)));
    }
};

// Pumps events in rounds of up to 20 ms until the condition holds or `ms` has passed. The last
// line evaluates the condition once more, which catches a change made in the final round. A
// condition with side effects therefore runs again even after it has succeeded.
bool waitFor(const std::function<bool()>& condition, int ms = 3000) {
    QElapsedTimer timer;
    timer.start();
    while (!condition() && timer.elapsed() < ms) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    }
    return condition();
}

} // namespace

TEST(DesktopSettings, InterpretsPortalValuesAndOverrides) {
    EXPECT_EQ(appearanceFromColorScheme(1u), Appearance::dark);
    EXPECT_EQ(appearanceFromColorScheme(2u), Appearance::light);
    // A scheme of 0 and a value of the wrong type both give nullopt, which keeps "no answer"
    // distinct from light and dark.
    EXPECT_EQ(appearanceFromColorScheme(0u), std::nullopt);
    EXPECT_EQ(appearanceFromColorScheme(QStringLiteral("dark")), std::nullopt);
    EXPECT_EQ(appearanceFromWindowColor(QColor(240, 240, 240)), Appearance::light);
    EXPECT_EQ(appearanceFromWindowColor(QColor(40, 40, 44)), Appearance::dark);
    {
        testsupport::ScopedEnv appearance("KESTREVANE_APPEARANCE", QStringLiteral("light"));
        testsupport::ScopedEnv motion("KESTREVANE_REDUCE_MOTION", QStringLiteral("1"));
        testsupport::ScopedEnv contrast("KESTREVANE_INCREASE_CONTRAST", QStringLiteral("bogus"));
        EXPECT_EQ(appearanceOverride(), Appearance::light);
        EXPECT_EQ(reduceMotionOverride(), true);
        EXPECT_EQ(increaseContrastOverride(), std::nullopt);
        // No connection is open under this name and start() is not called, so the overrides alone
        // shape the settings. The unrecognised "bogus" counts as no override and leaves the
        // contrast flag false.
        const DesktopSettingsSource source(QDBusConnection(QStringLiteral("not-connected")));
        EXPECT_EQ(source.settings().appearance, Appearance::light);
        EXPECT_TRUE(source.settings().reduceMotion);
        EXPECT_FALSE(source.settings().increaseContrast);
    }
}

TEST(DesktopSettings, FollowsThePortalOnAPrivateBus) {
    // The test above shows this variable deciding the appearance; a value inherited from the
    // developer's shell would mask what the portal says.
    testsupport::ScopedEnv noOverride("KESTREVANE_APPEARANCE", QString());
    testsupport::PrivateBus bus;
    if (!bus.available()) {
        GTEST_SKIP() << "dbus-daemon is not available";
    }
    // The portal and the application are separate peers on the bus, as on a desktop.
    QDBusConnection connection = bus.connect(QStringLiteral("kestrevane-test-portal"));
    QDBusConnection client = bus.connect(QStringLiteral("kestrevane-test-client"));
    ASSERT_TRUE(connection.isConnected());
    ASSERT_TRUE(client.isConnected());
    FakePortal portal;
    portal.values[QStringLiteral("org.freedesktop.appearance/color-scheme")] = QVariant::fromValue(2u);
    portal.values[QStringLiteral("org.freedesktop.appearance/contrast")] = QVariant::fromValue(1u);
    // The sense is inverted: animations switched off must come out as reduced motion switched on.
    portal.values[QStringLiteral("org.gnome.desktop.interface/enable-animations")] = false;
    ASSERT_TRUE(connection.registerService(QStringLiteral("org.freedesktop.portal.Desktop")));
    ASSERT_TRUE(connection.registerObject(QStringLiteral("/org/freedesktop/portal/desktop"), &portal,
                                          QDBusConnection::ExportAllSlots));

    DesktopSettingsSource source(client);
    int changes = 0;
    QObject::connect(&source, &DesktopSettingsSource::settingsChanged, [&] { ++changes; });
    source.start();
    ASSERT_TRUE(waitFor([&] {
        return source.settings() == DesktopSettings{Appearance::light, true, true, false};
    }));

    // A change signal from the portal switches to dark.
    QDBusMessage signal = QDBusMessage::createSignal(QStringLiteral("/org/freedesktop/portal/desktop"),
                                                     QStringLiteral("org.freedesktop.portal.Settings"),
                                                     QStringLiteral("SettingChanged"));
    // The signal carries its value in one variant, while Read nests it in two, so the source has
    // to unwrap both forms to the same number.
    signal << QStringLiteral("org.freedesktop.appearance") << QStringLiteral("color-scheme")
           << QVariant::fromValue(QDBusVariant(QVariant::fromValue(1u)));
    const int before = changes;
    // The subscription is set up asynchronously: repeat the signal until it arrives.
    EXPECT_TRUE(waitFor([&] {
        // Each attempt sends once and waits up to 200 ms, so about fifteen fit into the outer 3000
        // ms. Since waitFor evaluates its condition again before returning, the signal goes out at
        // least twice.
        connection.send(signal);
        return waitFor([&] { return source.settings().appearance == Appearance::dark; }, 200);
    }));
    EXPECT_EQ(changes, before + 1); // repeated equal values publish nothing more
}

#include "DesktopSettingsTest.moc"
