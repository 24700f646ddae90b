/*
 * Works out which cities the world clocks show and edits that choice in the preferences. The
 * functions keep no state of their own: reads go through chosen(), which takes the stored list or
 * the catalogue's defaults, and changes go through AppState::modifyPrefs. Adding or removing
 * starts from chosen(), so the first such edit turns the defaults into a stored list.
 */
#include "settings/WorldClockChoices.h"

#include "calendar/CalendarCalc.h"
#include "core/AppState.h"
#include "settings/SettingsTexts.h"

#include <algorithm>

namespace kestrevane::worldclocks {

namespace {

bool sameCity(const WorldClockCity& a, const WorldClockCity& b) { return a.name == b.name && a.timeZone == b.timeZone; }

// An absent preference counts as zero here, even though chosen() then returns the defaults.
std::size_t storedCount(const Prefs& prefs) { return prefs.worldClocks ? prefs.worldClocks->size() : 0; }

} // namespace

std::vector<WorldClockCity> chosen(const Prefs& prefs, const WorldClockSource& catalogue) {
    if (prefs.worldClocks) {
        return *prefs.worldClocks;
    }
    return catalogue.defaults ? catalogue.defaults() : std::vector<WorldClockCity>{};
}

bool add(AppState& state, const WorldClockSource& catalogue, const WorldClockCity& city) {
    std::vector<WorldClockCity> list = chosen(state.prefs(), catalogue);
    const bool present = std::any_of(list.begin(), list.end(), [&](const auto& c) { return sameCity(c, city); });
    // With six cities in the list the size test refuses a seventh; a city with the same name but
    // another zone is not a duplicate.
    if (list.size() >= static_cast<std::size_t>(maxCities) || present) {
        return false;
    }
    list.push_back(city);
    // The list is captured by reference and moved from, so the edit has to run before modifyPrefs
    // returns.
    state.modifyPrefs([&list](Prefs& prefs) { prefs.worldClocks = std::move(list); });
    return true;
}

void remove(AppState& state, const WorldClockSource& catalogue, const WorldClockCity& city) {
    std::vector<WorldClockCity> list = chosen(state.prefs(), catalogue);
    // Removing one of three defaults stores the other two.
    std::erase_if(list, [&](const WorldClockCity& c) { return sameCity(c, city); });
    state.modifyPrefs([&list](Prefs& prefs) { prefs.worldClocks = std::move(list); });
}

void reset(AppState& state) {
    state.modifyPrefs([](Prefs& prefs) { prefs.worldClocks.reset(); });
}

QString description(const Prefs& prefs) {
    if (storedCount(prefs) >= static_cast<std::size_t>(maxCities)) {
        return settingstexts::worldClocksDescFull(maxCities);
    }
    return settingstexts::worldClocksDesc();
}

bool showsReset(const Prefs& prefs) { return prefs.worldClocks.has_value(); }

bool canAdd(const Prefs& prefs, const WorldClockSource& catalogue) {
    return chosen(prefs, catalogue).size() <= static_cast<std::size_t>(maxCities - 1);
}

bool addDimmed(const Prefs& prefs) { return storedCount(prefs) >= static_cast<std::size_t>(maxCities); }

QString zoneLabel(const QString& zoneId, const WorldClockSource& catalogue, const QDateTime& now,
                  const QTimeZone& local) {
    const QStringList parts = zoneId.split(QLatin1Char('/'), Qt::SkipEmptyParts);
    // "America/New_York" gives "America"; an id of only slashes has no parts and is kept whole.
    const QString region = parts.isEmpty() ? zoneId : parts.first();
    if (!CalendarCalc::isKnownZone(zoneId)) {
        return region;
    }
    QString label = region;
    label.replace(QLatin1Char('_'), QLatin1Char(' '));
    const QString offset = catalogue.offsetLabel ? catalogue.offsetLabel(zoneId, now, QString::fromUtf8(local.id())) : QString();
    return label + QStringLiteral(" \u00B7 ") + offset;
}

} // namespace kestrevane::worldclocks
