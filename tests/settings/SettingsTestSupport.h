#pragma once
// What the Settings tests share: a state without a file, a small city catalogue, the environment
// of a state, and the inputs of a Settings window with a login item that can be told to fail.
#include "core/AppState.h"
#include "core/MetricStore.h"
#include "settings/SettingsView.h"
#include "settings/WorldClockSource.h"

#include <QCoreApplication>
#include <QDir>
#include <QTimeZone>

#include <memory>

namespace settingstest {

using namespace kestrevane;

inline std::unique_ptr<AppState> makeState() { return std::make_unique<AppState>(false); }

inline ViewEnvironment environmentFor(const AppState& state) {
    ViewEnvironment env;
    env.theme = state.theme();
    env.fonts = Fonts{state.skin()};
    return env;
}

// Four defaults and a handful of others; search matches a name or a zone by its start, case-blind,
// leaving out chosen cities.
inline WorldClockSource smallSource() {
    WorldClockSource catalogue;
    catalogue.defaults = [] {
        return std::vector<WorldClockCity>{{QStringLiteral("San Francisco"), QStringLiteral("America/Los_Angeles")},
                                           {QStringLiteral("New York"), QStringLiteral("America/New_York")},
                                           {QStringLiteral("London"), QStringLiteral("Europe/London")},
                                           {QStringLiteral("Tokyo"), QStringLiteral("Asia/Tokyo")}};
    };
    catalogue.search = [defaults = catalogue.defaults](const QString& query, const std::vector<WorldClockCity>& chosen,
                                                        int limit) {
        std::vector<WorldClockCity> all = defaults();
        for (const char* name : {"Berlin|Europe/Berlin", "Paris|Europe/Paris", "Sydney|Australia/Sydney",
                                 "Buenos Aires|America/Argentina/Buenos_Aires", "Lisbon|Europe/Lisbon"}) {
            const QStringList parts = QString::fromUtf8(name).split(QLatin1Char('|'));
            all.push_back({parts[0], parts[1]});
        }
        std::vector<WorldClockCity> found;
        for (const WorldClockCity& city : all) {
            const bool taken = std::find(chosen.begin(), chosen.end(), city) != chosen.end();
            const bool matches = city.name.startsWith(query, Qt::CaseInsensitive) ||
                                 city.timeZone.startsWith(query, Qt::CaseInsensitive);
            if (!taken && matches && static_cast<int>(found.size()) < limit) {
                found.push_back(city);
            }
        }
        return found;
    };
    catalogue.offsetLabel = [](const QString& zoneId, const QDateTime& now, const QString& localZoneId) {
        const int seconds = QTimeZone(zoneId.toUtf8()).offsetFromUtc(now) - QTimeZone(localZoneId.toUtf8()).offsetFromUtc(now);
        return seconds == 0 ? QStringLiteral("local") : QStringLiteral("%1h").arg(seconds / 3600);
    };
    return catalogue;
}

// The login item of a test: a flag on disk that a change may refuse.
struct FakeLoginItem {
    bool enabled = false;
    std::optional<QString> failWith;
    int changes = 0;

    LoginItemControl control() {
        LoginItemControl item;
        item.isEnabled = [this] { return enabled; };
        item.setEnabled = [this](bool on) -> std::optional<QString> {
            ++changes;
            if (failWith) {
                return failWith;
            }
            enabled = on;
            return std::nullopt;
        };
        return item;
    }
};

inline QString sheetFolder() {
    QDir dir(QCoreApplication::applicationDirPath());
    dir.mkpath(QStringLiteral("settings-sheets"));
    return dir.filePath(QStringLiteral("settings-sheets"));
}

} // namespace settingstest
