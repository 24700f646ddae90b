#pragma once
// The unit in which temperatures are shown. Every temperature inside the system is degrees
// Celsius; conversion happens only when text is made.
#include <QLocale>
#include <QString>
#include <QStringView>

#include <nlohmann/json_fwd.hpp>

#include <array>
#include <cstddef>
#include <functional>
#include <optional>

namespace kestrevane {

enum class TemperatureUnit {
    celsius,
    fahrenheit,
};

// "celsius" or "fahrenheit".
QString rawValue(TemperatureUnit unit);
// Exact match against the two raw values; anything else gives none.
std::optional<TemperatureUnit> temperatureUnitFromRawValue(QStringView raw);
// celsius, then fahrenheit.
const std::array<TemperatureUnit, 2>& allTemperatureUnits();

// Degrees Celsius in the unit: unchanged for celsius, C x 9/5 + 32 for fahrenheit.
double convert(TemperatureUnit unit, double celsius);

// The converted value rounded to a whole number (halves away from zero), followed by "°C" or
// "°F" in the long form and by "°" alone in the short form; "—" when the value is not finite.
QString formatTemperature(bool longForm, TemperatureUnit unit, double celsius);

// "degrees Celsius" or "degrees Fahrenheit".
QString accessibilityName(TemperatureUnit unit);

// fahrenheit when the locale measures in the US system, otherwise celsius.
TemperatureUnit temperatureUnitForLocale(const QLocale& locale = QLocale());

// The locale's unit, read once on first use and kept for the life of the process; the default
// for views that are not given a unit.
TemperatureUnit processDefaultTemperatureUnit();

std::size_t qHash(TemperatureUnit unit, std::size_t seed = 0) noexcept;

// JSON: the raw-value string. Decoding any other value throws nlohmann::json::type_error;
// temperatureUnitFromJson is the non-throwing form.
void to_json(nlohmann::json& j, TemperatureUnit unit);
void from_json(const nlohmann::json& j, TemperatureUnit& unit);
std::optional<TemperatureUnit> temperatureUnitFromJson(const nlohmann::json& j);

} // namespace kestrevane

template <>
struct std::hash<kestrevane::TemperatureUnit> {
    std::size_t operator()(kestrevane::TemperatureUnit u) const noexcept { return kestrevane::qHash(u); }
};
