/*
 * Turns Celsius readings into display text and maps the unit to and from its stored name. JSON
 * coding and hashing both build on rawValue, so renaming a raw value changes the stored form, what
 * can be read back, and the hashes.
 */
#include "core/TemperatureUnit.h"

#include "core/CoreTexts.h"
#include "core/FormattersNumber.h"

#include <nlohmann/json.hpp>

#include <cmath>
#include <string>

namespace kestrevane {

QString rawValue(TemperatureUnit unit)
{
    return unit == TemperatureUnit::fahrenheit ? QStringLiteral("fahrenheit") : QStringLiteral("celsius");
}

std::optional<TemperatureUnit> temperatureUnitFromRawValue(QStringView raw)
{
    if (raw == u"celsius")
        return TemperatureUnit::celsius;
    if (raw == u"fahrenheit")
        return TemperatureUnit::fahrenheit;
    return std::nullopt;
}

const std::array<TemperatureUnit, 2>& allTemperatureUnits()
{
    static constexpr std::array<TemperatureUnit, 2> all{TemperatureUnit::celsius, TemperatureUnit::fahrenheit};
    return all;
}

double convert(TemperatureUnit unit, double celsius)
{
    // For example, 37 gives 333, then 66.6, then 98.6.
    return unit == TemperatureUnit::fahrenheit ? celsius * 9.0 / 5.0 + 32.0 : celsius;
}

QString formatTemperature(bool longForm, TemperatureUnit unit, double celsius)
{
    // Checked after conversion too: a huge Celsius value can overflow to infinity.
    const double value = convert(unit, celsius);
    // In fahrenheit, 1e308 is finite but its product with 9 exceeds the range of double, so the
    // missing-value text is shown.
    if (!std::isfinite(celsius) || !std::isfinite(value))
        return QString::fromUtf8(coretexts::missingValue);
    // The short form carries no unit letter: 21.6 in celsius gives "22°", while the long
    // fahrenheit form converts it to 70.88 and gives "71°F".
    const char* suffix = !longForm ? coretexts::degreeSymbol
        : unit == TemperatureUnit::fahrenheit ? coretexts::degreesFahrenheitSymbol
                                              : coretexts::degreesCelsiusSymbol;
    return formatdetail::wholeText(value) + QString::fromUtf8(suffix);
}

QString accessibilityName(TemperatureUnit unit)
{
    return QString::fromUtf8(unit == TemperatureUnit::fahrenheit ? coretexts::degreesFahrenheitName
                                                                 : coretexts::degreesCelsiusName);
}

TemperatureUnit temperatureUnitForLocale(const QLocale& locale)
{
    // Only the US system selects fahrenheit. Qt reports the UK imperial system as a separate
    // value, which therefore gives celsius.
    return locale.measurementSystem() == QLocale::ImperialUSSystem ? TemperatureUnit::fahrenheit
                                                                    : TemperatureUnit::celsius;
}

TemperatureUnit processDefaultTemperatureUnit()
{
    // A local static is initialised once, even with several threads calling. A default locale set
    // after the first call no longer has an effect, so set it earlier.
    static const TemperatureUnit unit = temperatureUnitForLocale(QLocale());
    return unit;
}

std::size_t qHash(TemperatureUnit unit, std::size_t seed) noexcept
{
    return ::qHash(rawValue(unit), seed);
}

void to_json(nlohmann::json& j, TemperatureUnit unit)
{
    j = rawValue(unit).toStdString();
}

std::optional<TemperatureUnit> temperatureUnitFromJson(const nlohmann::json& j)
{
    // Tested before get_ref, which throws on a value that is not a string and would break the
    // non-throwing contract.
    if (!j.is_string())
        return std::nullopt;
    return temperatureUnitFromRawValue(QString::fromStdString(j.get_ref<const std::string&>()));
}

void from_json(const nlohmann::json& j, TemperatureUnit& unit)
{
    const std::optional<TemperatureUnit> u = temperatureUnitFromJson(j);
    if (!u)
        throw nlohmann::json::type_error::create(302, "not a temperature unit: " + j.dump(), &j);
    // Assigned only after decoding succeeded, so a throw leaves the caller's unit unchanged.
    unit = *u;
}

} // namespace kestrevane
