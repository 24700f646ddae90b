#pragma once
// Strict RFC 3339 internet date-times, as the AI tools write them in their logs.
#include "core/Date.h"

#include <optional>
#include <string_view>

namespace kestrevane {

// Parses "YYYY-MM-DDTHH:MM:SS[.fraction](Z|+HH:MM|-HH:MM)" into a Date.
// Accepted: 'T' or 't' as separator, 'Z' or 'z', a fraction of one or more digits, offsets up to
// ±23:59. Refused (absent): a missing zone, a space separator, calendar-invalid dates (Feb 30,
// month 13), hours over 23, minutes or seconds over 59 (no leap second), anything before or after.
std::optional<Date> parseRFC3339(std::string_view text);

} // namespace kestrevane
