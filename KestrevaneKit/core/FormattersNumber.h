#pragma once
// Number-to-text building blocks shared by the formatters (internal to the core formatters).
#include <QString>

namespace kestrevane::formatdetail {

// Fixed notation with `decimals` places (negative counts as 0), printf-style rounding, '.' as
// separator, no grouping. A result that shows only zeros never carries a minus sign ("-0.0" -> "0.0").
// The value must be finite.
QString fixedText(double value, int decimals);

// The value rounded to a whole number, halves away from zero, as plain digits ("-0" -> "0").
// The value must be finite.
QString wholeText(double value);

// Replaces '.' with the default locale's decimal separator when that exists and differs.
QString withLocaleDecimalPoint(QString text);

} // namespace kestrevane::formatdetail
