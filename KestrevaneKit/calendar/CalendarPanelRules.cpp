/*
 * Turns calendar access state, a calendar snapshot and the preferences into the texts, rows and
 * colours that the clock panel shows. The functions hold no state and take the moment to judge as
 * an argument, so the caller supplies one `now` for events and clocks alike. A missing optional
 * means that there is nothing to show. upcomingEvents comes before upcomingStatus, which needs the
 * number of rows it returned.
 */
#include "calendar/CalendarPanelRules.h"

#include "calendar/CalendarCalc.h"
#include "calendar/CalendarEventSelection.h"
#include "calendar/CalendarTexts.h"
#include "calendar/WorldClockCatalogue.h"
#include "calendar/ZoneClock.h"
#include "core/ClockFormatters.h"

#include <QDate>

namespace kestrevane {

std::optional<QString> CalendarPanelRules::accessPrompt(CalendarAuthorization authorization,
                                                        const std::optional<QString>& message) {
    if (authorization == CalendarAuthorization::authorized) {
        return std::nullopt;
    }
    // A message that is present wins even over the denied text, and it is passed on as it stands,
    // without a check for an empty string.
    if (message) {
        return message;
    }
    return QString::fromUtf8(authorization == CalendarAuthorization::denied ? calendartexts::accessDenied
                                                                            : calendartexts::connectPrompt);
}

QString CalendarPanelRules::accessButtonLabel(CalendarAuthorization authorization, bool busy) {
    // Busy is tested first, so a repeated request after a denial also shows the requesting label.
    if (busy) {
        return QString::fromUtf8(calendartexts::requestingAccess);
    }
    return QString::fromUtf8(authorization == CalendarAuthorization::denied ? calendartexts::chooseFolder
                                                                            : calendartexts::enableCalendar);
}

std::vector<CalendarSnapshot::Event> CalendarPanelRules::upcomingEvents(const CalendarSnapshot& snapshot, Date now) {
    // `listed` and `candidates` grow together, so a place chosen among the candidates is also an
    // index into `listed`. If the first of three events has ended, place 0 means the second event
    // of the snapshot.
    std::vector<const CalendarSnapshot::Event*> listed;
    std::vector<CalendarEventSelection::Candidate> candidates;
    for (const CalendarSnapshot::Event& event : snapshot.events) {
        // The comparison is strict: an event that ends exactly at `now` is already dropped.
        if (!event.end || *event.end > now) {
            listed.push_back(&event);
            candidates.push_back({CalendarEventSelection::isLong(event.isAllDay, event.start, event.end), event.series});
        }
    }
    std::vector<CalendarSnapshot::Event> events;
    for (std::size_t place : CalendarEventSelection::chosenPlaces(candidates, CalendarEventSelection::rows)) {
        // Events are copied only here, so the result doesn't depend on the snapshot's lifetime as
        // the pointers in `listed` do.
        events.push_back(*listed[place]);
    }
    return events;
}

std::optional<QString> CalendarPanelRules::upcomingStatus(const CalendarSnapshot& snapshot, std::size_t listed) {
    if (snapshot.authorization != CalendarAuthorization::authorized || listed > 0) {
        return std::nullopt;
    }
    return QString::fromUtf8(snapshot.filesWaiting > 0 ? calendartexts::readingCalendars
                                                       : calendartexts::noUpcomingEvents);
}

std::optional<QString> CalendarPanelRules::leftOutLine(const CalendarSnapshot& snapshot) {
    if (!snapshot.authorized || snapshot.filesLeftOut <= 0) {
        return std::nullopt;
    }
    // The singular has a text of its own, and only the plural takes the number through arg().
    return snapshot.filesLeftOut == 1 ? QString::fromUtf8(calendartexts::oneFileLeftOut)
                                      : QString::fromUtf8(calendartexts::filesLeftOut).arg(snapshot.filesLeftOut);
}

QColor CalendarPanelRules::hueColor(const Theme& theme, int hue) {
    switch (hue) {
    case 1:
        return theme.warn;
    case 2:
        return theme.good;
    default:
        return theme.accent;
    }
}

QString CalendarPanelRules::relativeDayLabel(const QString& zoneId, Date now, const QString& localZoneId) {
    const ZoneClock zone(zoneId);
    const ZoneClock local(localZoneId);
    if (!zone.isValid() || !local.isValid()) {
        return QString();
    }
    const WallTime there = zone.wallTime(now);
    const WallTime here = local.wallTime(now);
    // Whole dates are compared because day numbers fail at a month's end: 30 June here and 1 July
    // there gives 1, hence tomorrow.
    const qint64 days = QDate(here.year, here.month, here.day).daysTo(QDate(there.year, there.month, there.day));
    if (days > 0) {
        return QString::fromUtf8(calendartexts::tomorrow);
    }
    if (days < 0) {
        return QString::fromUtf8(calendartexts::yesterday);
    }
    return QString();
}

std::vector<WorldClockCity> CalendarPanelRules::worldClocks(const Prefs& prefs) {
    // Only an unset preference falls back to the defaults; a list that the user has emptied stays
    // empty.
    return prefs.worldClocks.value_or(WorldClockCatalogue::defaults());
}

CalendarPanelRules::WorldClockTexts CalendarPanelRules::worldClockTexts(const WorldClockCity& city, Date now,
                                                                        const QString& localZoneId,
                                                                        const QString& locale) {
    const bool known = CalendarCalc::isKnownZone(city.timeZone);
    // The zone is settled once, so that the offset and the time below agree when the city's own
    // zone is unknown.
    const QString zone = known ? city.timeZone : localZoneId;
    WorldClockTexts texts;
    texts.name = city.name;
    texts.offset = CalendarCalc::offsetLabel(zone, now, localZoneId);
    texts.day = known ? relativeDayLabel(zone, now, localZoneId) : QString();
    texts.time = ClockFormatters::shared()
                     .formatter(ClockFormatters::Style::localized(QStringLiteral("jm")), locale, zone)
                     .format(now);
    return texts;
}

} // namespace kestrevane
