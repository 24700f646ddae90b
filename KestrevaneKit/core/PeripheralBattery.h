#pragma once
// One connected peripheral with a battery (keyboard, mouse, headphones ...).
#include <QString>
#include <compare>
#include <optional>

namespace kestrevane {

struct PeripheralBattery {
    // What sort of device it is; kinds order by their values.
    enum class Kind { keyboard = 0, mouse = 1, trackpad = 2, headphones = 3, controller = 4, other = 5 };

    static std::optional<Kind> kindFromRawValue(int value);

    QString name;                   // as the source reports it
    Kind kind = Kind::other;
    std::optional<QString> address; // lower case, ":" between byte pairs; absent when unknown
    std::optional<int> percent;     // main level, 0...100
    std::optional<int> left;        // left earpiece
    std::optional<int> right;       // right earpiece
    std::optional<int> caseLevel;   // charging case

    // The address when known, else the name in lower case.
    QString identity() const { return address.has_value() ? *address : name.toLower(); }

    // The smallest of percent, left and right that are known (the case does not count).
    std::optional<int> lowestLevel() const;

    // "80%" for a single level, else "L 90% · R 85% · Case 40%" as far as known; "—" for nothing.
    QString detailText() const;

    friend bool operator==(const PeripheralBattery&, const PeripheralBattery&) = default;
};

inline int rawValue(PeripheralBattery::Kind kind) { return static_cast<int>(kind); }

inline std::optional<PeripheralBattery::Kind> PeripheralBattery::kindFromRawValue(int value)
{
    if (value < 0 || value > 5)
        return std::nullopt;
    return static_cast<Kind>(value);
}

} // namespace kestrevane
