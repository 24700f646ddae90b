#include "calendar/RecurrenceRuleCheck.h"

#include <QDate>

#include <algorithm>
#include <array>
#include <cstdlib>
#include <vector>

namespace kestrevane {

namespace {

template <std::size_t N>
std::vector<int> ruleParts(const short (&values)[N]) {
    std::vector<int> parts;
    for (std::size_t i = 0; i < N && values[i] != ICAL_RECURRENCE_ARRAY_MAX; ++i) {
        parts.push_back(values[i]);
    }
    return parts;
}

int daysInMonthOf(int month, bool leap) {
    static constexpr std::array<int, 12> days{31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    return month == 2 && leap ? 29 : days[std::size_t(month - 1)];
}

// Whether the `n`th of `length` (1-based) is named by a list of positions counted from the start
// (positive) or from the end (negative).
bool namesPosition(const std::vector<int>& positions, int n, int length) {
    return std::any_of(positions.begin(), positions.end(),
                       [&](int p) { return p > 0 ? p == n : p < 0 && length + p + 1 == n; });
}

// Whether day `yearDay` of a year of `length` days can lie in one of the ISO weeks: week n starts
// between 3 days before and 3 days after day 7(n - 1) + 1, the last week ends near the year's end.
bool mayLieInWeeks(const std::vector<int>& weeks, int yearDay, int length) {
    return std::any_of(weeks.begin(), weeks.end(), [&](int w) {
        if (w == 0 || w > 53 || w < -53) {
            return false;
        }
        const int first = w > 0 ? 7 * w - 9 : length + 7 * (w + 1) - 9;
        return yearDay >= first && yearDay <= first + 12;
    });
}

struct WeekdayPart {
    int weekday;   // libical's: Sunday 1 to Saturday 7
    int position;  // 0: every such weekday
};


// The longest stretch of seconds in a day that the BYHOUR, BYMINUTE and BYSECOND parts leave out.
qint64 longestGapInADay(const std::vector<int>& hours, const std::vector<int>& minutes, const std::vector<int>& seconds) {
    const auto all = [](const std::vector<int>& parts, int count) {
        std::vector<int> values = parts;
        if (values.empty()) {
            for (int i = 0; i < count; ++i) {
                values.push_back(i);
            }
        }
        std::sort(values.begin(), values.end());
        return values;
    };
    const std::vector<int> h = all(hours, 24), m = all(minutes, 60), s = all(seconds, 60);
    std::vector<qint64> instants;
    instants.reserve(h.size() * m.size() * s.size());
    for (int hour : h) {
        for (int minute : m) {
            for (int second : s) {
                instants.push_back(qint64(hour) * 3600 + minute * 60 + second);
            }
        }
    }
    if (instants.empty()) {
        return 86400;
    }
    qint64 gap = instants.front() + 86400 - instants.back();
    for (std::size_t i = 1; i < instants.size(); ++i) {
        gap = std::max(gap, instants[i] - instants[i - 1]);
    }
    return gap;
}

} // namespace

std::optional<QString> unexpandableRuleReason(const icalrecurrencetype& rule, const icaltimetype& start) {
    if (rule.freq == ICAL_NO_RECURRENCE) {
        return std::nullopt;
    }
    const std::vector<int> rawMonths = ruleParts(rule.by_month);
    const std::vector<int> monthDays = ruleParts(rule.by_month_day);
    const std::vector<int> yearDays = ruleParts(rule.by_year_day);
    const std::vector<int> weeks = ruleParts(rule.by_week_no);
    const std::vector<int> hours = ruleParts(rule.by_hour);
    const std::vector<int> minutes = ruleParts(rule.by_minute);
    const std::vector<int> seconds = ruleParts(rule.by_second);
    std::vector<WeekdayPart> weekdays;
    unsigned weekdayMask = 0;
    for (int day : ruleParts(rule.by_day)) {
        const int weekday = int(icalrecurrencetype_day_day_of_week(short(day)));
        if (weekday >= 1 && weekday <= 7) {
            weekdays.push_back({weekday, icalrecurrencetype_day_position(short(day))});
            weekdayMask |= 1u << weekday;
        }
    }
    const bool subDaily = rule.freq == ICAL_SECONDLY_RECURRENCE || rule.freq == ICAL_MINUTELY_RECURRENCE ||
                          rule.freq == ICAL_HOURLY_RECURRENCE;
    const std::vector<int> setPositions = ruleParts(rule.by_set_pos);
    // Instances one period of the rule's frequency holds at most, given the days it allows in one.
    const auto periodHolds = [&](long days) {
        const auto count = [](const std::vector<int>& parts) { return long(std::max<std::size_t>(1, parts.size())); };
        switch (rule.freq) {
        case ICAL_SECONDLY_RECURRENCE:
            return 1L;
        case ICAL_MINUTELY_RECURRENCE:
            return count(seconds);
        case ICAL_HOURLY_RECURRENCE:
            return count(minutes) * count(seconds);
        default:
            return days * count(hours) * count(minutes) * count(seconds);
        }
    };
    // BYSETPOS picks among one period's instances: positions beyond what a period holds never meet.
    const auto setPositionsBeyond = [&](long holds) {
        return !setPositions.empty() && std::all_of(setPositions.begin(), setPositions.end(), [&](int p) {
            return p == 0 || std::abs(long(p)) > holds;
        });
    };
    const QString beyond = QStringLiteral("its BYSETPOS names instances beyond what one period holds");
    if (rawMonths.empty() && monthDays.empty() && yearDays.empty() && weeks.empty() && rule.by_day[0] == ICAL_RECURRENCE_ARRAY_MAX &&
        (!subDaily || (hours.empty() && minutes.empty() && seconds.empty()))) {
        if (setPositionsBeyond(periodHolds(1))) {
            return beyond;
        }
        return std::nullopt;  // the common case: nothing to meet
    }
    const QString never = QStringLiteral("its BYMONTH, BYMONTHDAY, BYYEARDAY, BYWEEKNO and BYDAY parts never meet");
    if (rule.by_day[0] != ICAL_RECURRENCE_ARRAY_MAX && weekdays.empty()) {
        return never;
    }

    // The months the rule can reach: as named, else the start's alone where the steps or libical's
    // reading of a yearly rule keep to it.
    bool byMonth = !rawMonths.empty();
    std::vector<int> months;
    for (int value : rawMonths) {
        const int month = icalrecurrencetype_month_month(short(value));
        if (!icalrecurrencetype_month_is_leap(short(value)) && month >= 1 && month <= 12) {
            months.push_back(month);
        }
    }
    const int interval = std::max(1, int(rule.interval));
    // A monthly rule stepping several months from its start reaches only some months of the year.
    if (byMonth && rule.freq == ICAL_MONTHLY_RECURRENCE && interval > 1 && start.month >= 1 && start.month <= 12) {
        const bool meets = std::any_of(months.begin(), months.end(), [&](int month) {
            for (int k = 0; k < 12; ++k) {
                if ((start.month - 1 + k * interval) % 12 + 1 == month) {
                    return true;
                }
            }
            return false;
        });
        if (!meets) {
            return QStringLiteral("its INTERVAL from its start never reaches the months its BYMONTH names");
        }
    }
    if (!byMonth && start.month >= 1 && start.month <= 12 &&
        ((rule.freq == ICAL_MONTHLY_RECURRENCE && interval % 12 == 0) ||
         (rule.freq == ICAL_YEARLY_RECURRENCE && !monthDays.empty() && yearDays.empty() && weeks.empty() &&
          weekdays.empty()))) {
        byMonth = true;
        months = {start.month};
    }
    // A daily rule stepping whole weeks keeps the start's weekday.
    if (rule.freq == ICAL_DAILY_RECURRENCE && interval % 7 == 0 && !weekdays.empty()) {
        const QDate day(start.year, start.month, start.day);
        if (day.isValid() && (weekdayMask & (1u << (day.dayOfWeek() % 7 + 1))) == 0) {
            return QStringLiteral("it steps whole weeks from a weekday its BYDAY does not name");
        }
    }

    // The days of a common year (0) and a leap year (1) the parts allow, weekdays set aside; the
    // position of a BYDAY such as 2MO counts within the month or the year as the frequency says.
    const bool positionInMonth = rule.freq == ICAL_MONTHLY_RECURRENCE ||
                                 (rule.freq == ICAL_YEARLY_RECURRENCE && byMonth && weeks.empty());
    const bool positionInYear = rule.freq == ICAL_YEARLY_RECURRENCE && !byMonth && weeks.empty();
    std::array<std::vector<bool>, 2> allowed;
    for (int leap = 0; leap < 2; ++leap) {
        const int yearLength = 365 + leap;
        allowed[std::size_t(leap)].assign(std::size_t(yearLength), false);
        int yearDay = 0;
        for (int month = 1; month <= 12; ++month) {
            const int monthLength = daysInMonthOf(month, leap == 1);
            for (int day = 1; day <= monthLength; ++day) {
                ++yearDay;
                if ((byMonth && std::find(months.begin(), months.end(), month) == months.end()) ||
                    (!monthDays.empty() && !namesPosition(monthDays, day, monthLength)) ||
                    (!yearDays.empty() && !namesPosition(yearDays, yearDay, yearLength)) ||
                    (!weeks.empty() && !mayLieInWeeks(weeks, yearDay, yearLength))) {
                    continue;
                }
                if (!weekdays.empty() && (positionInMonth || positionInYear)) {
                    const int n = positionInMonth ? day : yearDay;
                    const int length = positionInMonth ? monthLength : yearLength;
                    const bool placed = std::any_of(weekdays.begin(), weekdays.end(), [&](const WeekdayPart& w) {
                        if (w.position == 0) {
                            return true;
                        }
                        return w.position > 0 ? (n - 1) / 7 + 1 == w.position : (length - n) / 7 + 1 == -w.position;
                    });
                    if (!placed) {
                        continue;
                    }
                }
                allowed[std::size_t(leap)][std::size_t(yearDay - 1)] = true;
            }
        }
    }

    if (!setPositions.empty()) {
        // The most days one period can hold: a month's or a year's allowed days, a week's named
        // weekdays, a day.
        long days = 1;
        if (rule.freq == ICAL_YEARLY_RECURRENCE || rule.freq == ICAL_MONTHLY_RECURRENCE) {
            for (int leap = 0; leap < 2; ++leap) {
                const std::vector<bool>& year = allowed[std::size_t(leap)];
                if (rule.freq == ICAL_YEARLY_RECURRENCE) {
                    days = std::max(days, long(std::count(year.begin(), year.end(), true)));
                    continue;
                }
                std::size_t at = 0;
                for (int month = 1; month <= 12; ++month) {
                    const std::size_t length = std::size_t(daysInMonthOf(month, leap == 1));
                    days = std::max(days, long(std::count(year.begin() + long(at), year.begin() + long(at + length), true)));
                    at += length;
                }
            }
            // Every such weekday: at most 5 of each in a month, 53 in a year.
            if (!weekdays.empty() && std::all_of(weekdays.begin(), weekdays.end(),
                                                 [](const WeekdayPart& w) { return w.position == 0; })) {
                const long most = rule.freq == ICAL_MONTHLY_RECURRENCE && (positionInMonth || byMonth) ? 5L : 53L;
                days = std::min(days, most * long(__builtin_popcount(weekdayMask)));
            }
        } else if (rule.freq == ICAL_WEEKLY_RECURRENCE) {
            days = weekdays.empty() ? 1 : long(__builtin_popcount(weekdayMask));
        }
        if (setPositionsBeyond(periodHolds(days))) {
            return beyond;
        }
    }

    // The longest run of days left out, over the years 2001 to 2056 (twice the 28 years in which
    // weekdays and leap years come round again) where a date part and a weekday pin the day.
    const bool weekdaysPinned = !weekdays.empty() && weekdayMask != 0xfe && (!monthDays.empty() || !yearDays.empty());
    long longestRun = 0;
    long run = 0;
    long leading = -1;  // the run before the first allowed day
    int weekday = 2;    // 1 January 2001 was a Monday (libical's 2)
    // Without a pinned weekday, the four years of one leap year repeat.
    for (int year = 2001, last = weekdaysPinned ? 2056 : 2004; year <= last; ++year) {
        const bool leap = year % 4 == 0;
        const std::vector<bool>& days = allowed[leap ? 1 : 0];
        for (std::size_t i = 0; i < days.size(); ++i) {
            const bool hit = days[i] && (!weekdaysPinned || (weekdayMask & (1u << weekday)) != 0);
            weekday = weekday % 7 + 1;
            if (hit) {
                if (leading < 0) {
                    leading = run;
                }
                longestRun = std::max(longestRun, run);
                run = 0;
            } else {
                ++run;
            }
        }
    }
    if (leading < 0) {
        return never;
    }
    longestRun = std::max(longestRun, run + leading);
    if (!weekdaysPinned && !weekdays.empty() && weekdayMask != 0xfe) {
        longestRun += 6;  // the next named weekday
    }
    qint64 gapSeconds = qint64(longestRun) * 86400;
    if (subDaily) {
        gapSeconds += longestGapInADay(hours, minutes, seconds);
    }
    const qint64 periods = gapSeconds / rulePeriodSeconds(rule);
    if (periods > maxRulePeriodsBetweenInstances) {
        return QStringLiteral("its parts leave up to %1 of its steps between two instances").arg(periods);
    }
    return std::nullopt;
}

QByteArray withoutOversizedIntervals(const QByteArray& text, int& renamed) {
    renamed = 0;
    // Unfold first (a line break followed by a space or a tab continues the line), as libical does:
    // a fold may fall anywhere, even inside "INTERVAL".
    QByteArray unfolded;
    const bool folded = text.contains("\n ") || text.contains("\n\t");
    if (folded) {
        unfolded.reserve(text.size());
        for (qsizetype i = 0; i < text.size(); ++i) {
            const char c = text[i];
            if (c == '\r' && i + 2 < text.size() && text[i + 1] == '\n' && (text[i + 2] == ' ' || text[i + 2] == '\t')) {
                i += 2;
                continue;
            }
            if (c == '\n' && i + 1 < text.size() && (text[i + 1] == ' ' || text[i + 1] == '\t')) {
                i += 1;
                continue;
            }
            unfolded.append(c);
        }
    } else {
        unfolded = text;
    }
    // Quick look: an INTERVAL of five digits or more.
    bool suspect = false;
    for (qsizetype at = 0; !suspect && (at = unfolded.indexOf('=', at)) >= 0; ++at) {
        if (at >= 8 && qstrnicmp(unfolded.constData() + at - 8, "INTERVAL", 8) == 0) {
            qsizetype i = at + 1;
            if (i < unfolded.size() && (unfolded[i] == '+' || unfolded[i] == '-')) {
                ++i;
            }
            qsizetype digits = 0;
            while (i + digits < unfolded.size() && unfolded[i + digits] >= '0' && unfolded[i + digits] <= '9') {
                ++digits;
            }
            suspect = digits >= 5;
        }
    }
    if (!suspect) {
        return text;
    }
    QByteArray out;
    out.reserve(unfolded.size() + 64);
    qsizetype lineStart = 0;
    while (lineStart < unfolded.size()) {
        qsizetype lineEnd = unfolded.indexOf('\n', lineStart);
        lineEnd = lineEnd < 0 ? unfolded.size() : lineEnd + 1;
        const QByteArray line = unfolded.mid(lineStart, lineEnd - lineStart);
        lineStart = lineEnd;
        const bool rule = line.size() > 5 && qstrnicmp(line.constData(), "RRULE", 5) == 0 &&
                          (line[5] == ':' || line[5] == ';');
        bool oversized = false;
        if (rule) {
            const QByteArray upper = line.toUpper();
            for (qsizetype at = 0; (at = upper.indexOf("INTERVAL=", at)) >= 0; at += 9) {
                qsizetype i = at + 9;
                if (i < upper.size() && (upper[i] == '+' || upper[i] == '-')) {
                    ++i;
                }
                long value = 0;
                for (; i < upper.size() && upper[i] >= '0' && upper[i] <= '9'; ++i) {
                    value = std::min<long>(value * 10 + (upper[i] - '0'), 10L * maxRuleInterval);
                }
                oversized = oversized || value > maxRuleInterval;
            }
        }
        if (oversized) {
            ++renamed;
            out.append("X-KESTREVANE-UNREAD-");
        }
        out.append(line);
    }
    return out;
}

qint64 rulePeriodSeconds(const icalrecurrencetype& rule) {
    const qint64 interval = std::max<qint64>(1, rule.interval);
    switch (rule.freq) {
    case ICAL_SECONDLY_RECURRENCE:
        return interval;
    case ICAL_MINUTELY_RECURRENCE:
        return interval * 60;
    case ICAL_HOURLY_RECURRENCE:
        return interval * 3600;
    case ICAL_DAILY_RECURRENCE:
        return interval * 86400;
    case ICAL_WEEKLY_RECURRENCE:
        return interval * 7 * 86400;
    case ICAL_MONTHLY_RECURRENCE:
        return interval * 28 * 86400;
    default:
        return interval * 365 * 86400;
    }
}

} // namespace kestrevane
