#pragma once
// The desktop's appearance and accessibility settings that the theme follows.
#include "core/Appearance.h"

#include <QColor>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QObject>
#include <QString>
#include <QVariant>
#include <optional>

namespace kestrevane {

struct DesktopSettings {
    Appearance appearance = Appearance::dark; // dark or light: what `system` resolves to
    bool increaseContrast = false;
    bool reduceMotion = false;
    bool reduceTransparency = false; // no desktop setting exists; translucency is never drawn
    bool screenReader = false;       // a screen reader is running

    friend bool operator==(const DesktopSettings&, const DesktopSettings&) = default;
};

// Settings-portal "color-scheme": 1 dark, 2 light, anything else no preference.
std::optional<Appearance> appearanceFromColorScheme(const QVariant& value);
// Dark when the window colour is darker than mid-grey.
Appearance appearanceFromWindowColor(const QColor& window);
// Environment overrides: KESTREVANE_APPEARANCE ("dark" or "light"), KESTREVANE_REDUCE_MOTION and
// KESTREVANE_INCREASE_CONTRAST ("1"/"true" or "0"/"false"); nothing when unset or unreadable.
std::optional<Appearance> appearanceOverride();
std::optional<bool> reduceMotionOverride();
std::optional<bool> increaseContrastOverride();
// KESTREVANE_SCREEN_READER ("1"/"true" or "0"/"false").
std::optional<bool> screenReaderOverride();

// The screen reader's flag comes from the desktop's accessibility settings
// (org.gnome.desktop.a11y.applications screen-reader-enabled).
// Reads the desktop's settings through the settings portal (org.freedesktop.portal.Settings)
// without blocking, and follows its changes. Where the portal is absent the appearance comes from
// the application palette's window colour and the accessibility settings stay off. Environment
// overrides win over both.
class DesktopSettingsSource : public QObject {
    Q_OBJECT
public:
    // Follows the session bus, connected only once start() is called.
    explicit DesktopSettingsSource(QObject* parent = nullptr);
    explicit DesktopSettingsSource(const QDBusConnection& bus, QObject* parent = nullptr);

    const DesktopSettings& settings() const { return settings_; }
    // Starts the portal reads and the change subscription; results arrive as settingsChanged.
    void start();

signals:
    void settingsChanged(const kestrevane::DesktopSettings& settings);

private slots:
    void onSettingChanged(const QDBusMessage& message);

private:
    void read(const QString& group, const QString& key);
    void apply(const QString& group, const QString& key, const QVariant& value);
    void publish(const DesktopSettings& next);

    QDBusConnection bus_;
    bool sessionBusAtStart_ = false;
    DesktopSettings settings_;
};

} // namespace kestrevane
