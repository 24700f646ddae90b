#pragma once
// The two readings that are not numbers a test feeds to a rule.
#include <limits>

inline constexpr double notANumber = std::numeric_limits<double>::quiet_NaN();
inline constexpr double infinity = std::numeric_limits<double>::infinity();
