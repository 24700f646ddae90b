#pragma once
// The rules behind what the clock panel shows; the panel only draws their results.
#include "core/CalendarSnapshot.h"
#include "core/Prefs.h"
#include "core/Theme.h"

#include <QColor>
#include <QString>

#include <optional>
#include <vector>

namespace kestrevane {

struct CalendarPanelRules {
    // Nothing once authorized; else the outcome of the last request when there is one, else the
    // state's own prompt.
    static std::optional<QString> accessPrompt(CalendarAuthorization authorization,
                                               const std::optional<QString>& message);
    // The label of the prompt's button: "Enable Calendar" (or "Requesting access…" while busy)
    // before any grant, "Choose Folder…" when the granted folder can't be read.
    static QString accessButtonLabel(CalendarAuthorization authorization, bool busy);

    // The published events that have not ended at `now` (no end: never ends), as the panel's rows:
    // the first three short ones, then long ones to fill up to three, one series taking at most two
    // of them while other events are there (CalendarEventSelection::chosenPlaces), in their order.
    // The snapshot holds a few more, so that events that ended since the read leave room for the next.
    static std::vector<CalendarSnapshot::Event> upcomingEvents(const CalendarSnapshot& snapshot, Date now);

    // What "Up next" says in place of its rows when it lists none (`listed` is 0): "Reading your
    // calendars…" while calendar files wait to be read, else "No upcoming events"; nothing while
    // events are listed, or before access is granted (the prompt says what to do).
    static std::optional<QString> upcomingStatus(const CalendarSnapshot& snapshot, std::size_t listed);

    // The line that ends "Up next" when calendar files were left out: "1 calendar file couldn't be
    // read", "3 calendar files couldn't be read"; nothing otherwise.
    static std::optional<QString> leftOutLine(const CalendarSnapshot& snapshot);

    // Hue 1 → warn, 2 → good, anything else → accent.
    static QColor hueColor(const Theme& theme, int hue);

    // "Tomorrow" or "Yesterday" when the zone's calendar date at `now` is after or before the local
    // one; "" on the same date or for an unknown zone.
    static QString relativeDayLabel(const QString& zoneId, Date now, const QString& localZoneId);

    // The cities the panel lists: the user's, or the defaults while unset.
    static std::vector<WorldClockCity> worldClocks(const Prefs& prefs);

    // One world clock's texts. An unknown zone shows the local time, "local" and no day label.
    struct WorldClockTexts {
        QString name;
        QString offset;
        QString day;
        QString time;
        friend bool operator==(const WorldClockTexts&, const WorldClockTexts&) = default;
    };
    static WorldClockTexts worldClockTexts(const WorldClockCity& city, Date now, const QString& localZoneId,
                                           const QString& locale);
};

} // namespace kestrevane
