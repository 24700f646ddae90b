#pragma once
// Whether libical can expand a recurrence rule at a bounded cost. libical looks for a rule's next
// instance period by period and gives up only centuries later, so a rule whose parts can never meet
// (the 30th of February, the sixth Monday of a month, day 367 of a year) costs from a tenth of a
// second to minutes in a single call, and so does a rule finer than a day whose parts leave a long
// stretch between two instances (every second of January). Such a rule is read as one libical
// does not know. libical also keeps INTERVAL in a short, so a larger one wraps round to another
// rule: a rule whose INTERVAL is above 32,767 is not read either.
#include <libical/ical.h>

#include <QByteArray>
#include <QString>

#include <optional>

namespace kestrevane {

// The most periods of its own frequency a rule may leave between two instances.
inline constexpr long maxRulePeriodsBetweenInstances = 20000;
// The largest INTERVAL libical keeps as written.
inline constexpr long maxRuleInterval = 32767;

// Seconds in one step of `rule` (its INTERVAL of its frequency; a month counts 28 days, a year 365).
qint64 rulePeriodSeconds(const icalrecurrencetype& rule);

// Why `rule`, starting at `start`, cannot be expanded at a bounded cost; nothing when it can.
std::optional<QString> unexpandableRuleReason(const icalrecurrencetype& rule, const icaltimetype& start);

// `text` with every recurrence rule whose INTERVAL is above `maxRuleInterval` renamed, so that
// libical reads it as an unknown property; `renamed` counts them. Folded lines are unfolded first
// when there is one to rename; otherwise the text is returned as it is.
QByteArray withoutOversizedIntervals(const QByteArray& text, int& renamed);

} // namespace kestrevane
