#pragma once
// The texts of the chart's time labels, formatted once per second they show. The window asks for
// them every tick, and on the one-hour range the first label stays put until an hour is recorded
// and the middle one moves half a second a tick: a text is kept while the locale and the time zone
// it was formatted for are the current ones.
#include "core/Date.h"

#include <QString>

#include <array>
#include <cstddef>
#include <optional>

namespace kestrevane {

class HistoryTimeFormatCache {
public:
    // formatHistoryTime's text for the date, from the cache when the same second was formatted alike.
    QString format(const Date& date, bool withDay, bool withSeconds);

private:
    struct Entry {
        long long second = 0;
        bool withDay = false;
        bool withSeconds = false;
        QString text;
    };

    QString locale_;
    QString timeZone_;
    // Two ticks' worth of labels.
    std::array<std::optional<Entry>, 6> entries_;
    std::size_t next_ = 0;
};

} // namespace kestrevane
