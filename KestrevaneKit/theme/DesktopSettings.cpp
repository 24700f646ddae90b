/*
 * Keeps one DesktopSettings value in step with the settings portal over D-Bus. The constructor
 * fills it from the environment overrides and the palette, so settings() has an answer before
 * start() is called. start() subscribes to changes and then sends four asynchronous reads. Replies
 * and change signals both go through apply(), which edits a copy, and publish(), which stores the
 * copy and emits only when something differs.
 */
#include "theme/DesktopSettings.h"

#include "core/Log.h"

#include <QDBusArgument>
#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QDBusVariant>
#include <QGuiApplication>
#include <QPalette>

namespace kestrevane {

namespace {

const QString kPortalService = QStringLiteral("org.freedesktop.portal.Desktop");
const QString kPortalPath = QStringLiteral("/org/freedesktop/portal/desktop");
const QString kSettingsInterface = QStringLiteral("org.freedesktop.portal.Settings");
const QString kAppearanceGroup = QStringLiteral("org.freedesktop.appearance");
const QString kGnomeInterfaceGroup = QStringLiteral("org.gnome.desktop.interface");
const QString kGnomeA11yGroup = QStringLiteral("org.gnome.desktop.a11y.applications");

// The portal wraps values in one or two variants.
QVariant unwrap(QVariant value) {
    // Each pass takes off one layer, so a doubly wrapped value needs two passes and a plain one
    // none. The exact type test ends the loop at the first value that is not itself a
    // QDBusVariant.
    while (value.canConvert<QDBusVariant>() && value.userType() == qMetaTypeId<QDBusVariant>()) {
        value = value.value<QDBusVariant>().variant();
    }
    return value;
}

// Reads a three-way flag: " YES " gives true, "0" gives false, and an unset variable or a word
// such as "on" gives nothing. Callers rely on that third answer to tell "switched off" from "not
// overridden".
std::optional<bool> flagFromEnvironment(const char* name) {
    const QByteArray raw = qgetenv(name).trimmed().toLower();
    if (raw == "1" || raw == "true" || raw == "yes") {
        return true;
    }
    if (raw == "0" || raw == "false" || raw == "no") {
        return false;
    }
    return std::nullopt;
}

Appearance paletteAppearance() {
    // There is no palette to ask without an application object, so the answer is dark, the same as
    // the default in DesktopSettings.
    if (QGuiApplication::instance() == nullptr) {
        return Appearance::dark;
    }
    return appearanceFromWindowColor(QGuiApplication::palette().color(QPalette::Window));
}

} // namespace

std::optional<Appearance> appearanceFromColorScheme(const QVariant& value) {
    bool ok = false;
    const uint scheme = unwrap(value).toUInt(&ok);
    // A value that is no number is treated like "no preference", which lets apply() fall back to
    // the palette.
    if (!ok) {
        return std::nullopt;
    }
    if (scheme == 1) {
        return Appearance::dark;
    }
    if (scheme == 2) {
        return Appearance::light;
    }
    return std::nullopt;
}

Appearance appearanceFromWindowColor(const QColor& window) {
    // For a grey the lightness is its level: #808080 is about 0.502 and counts as light, #7f7f7f
    // is about 0.498 and counts as dark. An invalid colour counts as dark.
    return window.isValid() && window.lightnessF() >= 0.5 ? Appearance::light : Appearance::dark;
}

std::optional<Appearance> appearanceOverride() {
    const QByteArray raw = qgetenv("KESTREVANE_APPEARANCE").trimmed().toLower();
    if (raw == "dark") {
        return Appearance::dark;
    }
    if (raw == "light") {
        return Appearance::light;
    }
    return std::nullopt;
}

std::optional<bool> reduceMotionOverride() { return flagFromEnvironment("KESTREVANE_REDUCE_MOTION"); }
std::optional<bool> increaseContrastOverride() { return flagFromEnvironment("KESTREVANE_INCREASE_CONTRAST"); }
std::optional<bool> screenReaderOverride() { return flagFromEnvironment("KESTREVANE_SCREEN_READER"); }

DesktopSettingsSource::DesktopSettingsSource(const QDBusConnection& bus, QObject* parent)
    : QObject(parent), bus_(bus) {
    // These values stand until a portal reply or change replaces them, and stay for good where no
    // bus is connected.
    settings_.appearance = appearanceOverride().value_or(paletteAppearance());
    settings_.reduceMotion = reduceMotionOverride().value_or(false);
    settings_.increaseContrast = increaseContrastOverride().value_or(false);
    settings_.screenReader = screenReaderOverride().value_or(false);
}

DesktopSettingsSource::DesktopSettingsSource(QObject* parent)
    : DesktopSettingsSource(QDBusConnection(QString()), parent) {
    // Tells start() to replace bus_ with the session bus, so constructing the object does not open
    // that connection.
    sessionBusAtStart_ = true;
}

void DesktopSettingsSource::start() {
    if (sessionBusAtStart_) {
        // Cleared so that the bus is fetched once; a source built with an explicit bus never gets
        // here and keeps its own.
        sessionBusAtStart_ = false;
        bus_ = QDBusConnection::sessionBus();
    }
    // Without a bus the constructor's values remain and no signal is emitted.
    if (!bus_.isConnected()) {
        return;
    }
    // The slot takes the whole message so that the subscription does not depend on argument
    // types being registered yet; the arguments are checked when a change arrives.
    if (!bus_.connect(kPortalService, kPortalPath, kSettingsInterface, QStringLiteral("SettingChanged"), this,
                      SLOT(onSettingChanged(QDBusMessage)))) {
        // A failed subscription is only logged: the reads below can still deliver the current
        // values.
        logLine(QStringLiteral("desktop settings changes unavailable: %1").arg(bus_.lastError().message()));
    }
    // Reading after subscribing means that a change made while the replies are on their way still
    // reaches onSettingChanged().
    read(kAppearanceGroup, QStringLiteral("color-scheme"));
    read(kAppearanceGroup, QStringLiteral("contrast"));
    read(kGnomeInterfaceGroup, QStringLiteral("enable-animations"));
    read(kGnomeA11yGroup, QStringLiteral("screen-reader-enabled"));
}

void DesktopSettingsSource::read(const QString& group, const QString& key) {
    QDBusMessage call = QDBusMessage::createMethodCall(kPortalService, kPortalPath, kSettingsInterface,
                                                       QStringLiteral("Read"));
    call << group << key;
    // The call returns at once; an answer that takes longer than 3000 ms arrives as an error
    // reply. Being a child of this object, the watcher goes with it if the source is destroyed
    // first.
    auto* watcher = new QDBusPendingCallWatcher(bus_.asyncCall(call, 3000), this);
    connect(watcher, &QDBusPendingCallWatcher::finished, this, [this, watcher, group, key] {
        // Deleted later because the watcher is still emitting the signal that runs this lambda.
        watcher->deleteLater();
        // The typed reply also turns into an error when the answer does not hold a single variant,
        // so value() below is only read from a matching message.
        const QDBusPendingReply<QDBusVariant> reply = *watcher;
        if (reply.isError()) {
            // No portal, or a desktop without this setting: keep the fallback quietly, except
            // for the colour scheme, which the look depends on.
            if (key == QLatin1String("color-scheme") &&
                reply.error().type() != QDBusError::ServiceUnknown &&
                reply.error().name() != QLatin1String("org.freedesktop.portal.Error.NotFound")) {
                logLine(QStringLiteral("desktop colour scheme unavailable: %1").arg(reply.error().message()));
            }
            return;
        }
        apply(group, key, reply.value().variant());
    });
}

void DesktopSettingsSource::onSettingChanged(const QDBusMessage& message) {
    const QList<QVariant> args = message.arguments();
    // The first two arguments must be strings, the group and the key. The third may be of any
    // type, since apply() unwraps it and judges it per setting.
    if (args.size() != 3 || args[0].metaType().id() != QMetaType::QString ||
        args[1].metaType().id() != QMetaType::QString) {
        return;
    }
    apply(args[0].toString(), args[1].toString(), args[2]);
}

void DesktopSettingsSource::apply(const QString& group, const QString& key, const QVariant& value) {
    // Changes go into a copy, so publish() can still compare with the old values.
    DesktopSettings next = settings_;
    const QVariant plain = unwrap(value);
    if (group == kAppearanceGroup && key == QLatin1String("color-scheme")) {
        // The override is looked up on each call, so a value from the portal cannot displace it.
        // With no stated preference, for example scheme 0, the palette is asked again instead of
        // keeping the previous appearance.
        if (!appearanceOverride()) {
            next.appearance = appearanceFromColorScheme(plain).value_or(paletteAppearance());
        }
    } else if (group == kAppearanceGroup && key == QLatin1String("contrast")) {
        if (!increaseContrastOverride()) {
            // Only 1 switches contrast on; a value that does not convert to a number becomes 0 and
            // switches it off.
            next.increaseContrast = plain.toUInt() == 1;
        }
    } else if (group == kGnomeInterfaceGroup && key == QLatin1String("enable-animations")) {
        if (!reduceMotionOverride() && plain.metaType().id() == QMetaType::Bool) {
            // The meaning is inverted: enable-animations false gives reduceMotion true. A value
            // that is not a boolean leaves the flag as it was.
            next.reduceMotion = !plain.toBool();
        }
    } else if (group == kGnomeA11yGroup && key == QLatin1String("screen-reader-enabled")) {
        if (!screenReaderOverride() && plain.metaType().id() == QMetaType::Bool) {
            next.screenReader = plain.toBool();
        }
    } else {
        // Change signals can carry settings that are not followed here; they end without reaching
        // publish().
        return;
    }
    publish(next);
}

void DesktopSettingsSource::publish(const DesktopSettings& next) {
    // Portal answers that merely confirm the starting values are dropped here, so listeners do not
    // redo their work for nothing.
    if (next == settings_) {
        return;
    }
    // Stored before the signal, so a slot that calls settings() already sees the new values.
    settings_ = next;
    emit settingsChanged(settings_);
}

} // namespace kestrevane
