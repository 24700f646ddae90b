/*
 * Maps each accent to its stored name and its colours. Names are read back by comparing against
 * rawValue over allAccentChoices, so writing and reading share one spelling. A new accent needs an
 * entry in that array and a case in each switch here; without the case it comes out as blue.
 */
#include "core/AccentChoice.h"

#include "core/ColorHex.h"
#include "core/RawValueLookup.h"

namespace kestrevane {

QString rawValue(AccentChoice accent) {
    switch (accent) {
    case AccentChoice::blue: return QStringLiteral("blue");
    case AccentChoice::green: return QStringLiteral("green");
    case AccentChoice::orange: return QStringLiteral("orange");
    case AccentChoice::purple: return QStringLiteral("purple");
    }
    // Reached only by a value outside the enum's cases; it gets blue, as in the two colour
    // functions.
    return QStringLiteral("blue");
}

std::optional<AccentChoice> accentChoiceFromRaw(std::string_view raw) {
    return detail::caseFromRaw(allAccentChoices, raw, [](AccentChoice v) { return rawValue(v); });
}
std::optional<AccentChoice> accentChoiceFromRaw(QStringView raw) {
    return detail::caseFromRaw(allAccentChoices, raw, [](AccentChoice v) { return rawValue(v); });
}

QColor accentColor(AccentChoice accent, Appearance appearance) {
    const bool light = appearance == Appearance::light;
    switch (accent) {
    case AccentChoice::blue: return colorFromHex(light ? u"#0064D2" : u"#0A84FF");
    case AccentChoice::green: return colorFromHex(light ? u"#248A3D" : u"#30D158");
    case AccentChoice::orange: return colorFromHex(light ? u"#C45200" : u"#FF9F0A");
    case AccentChoice::purple: return colorFromHex(light ? u"#8944AB" : u"#BF5AF2");
    }
    // Repeats the blue pair above, so change both together.
    return colorFromHex(light ? u"#0064D2" : u"#0A84FF");
}

// One base colour per accent, whatever the appearance, unlike accentColor.
OKLCH accentOKLCH(AccentChoice accent) {
    switch (accent) {
    case AccentChoice::blue: return OKLCH{0.624, 0.206, 255.5};
    case AccentChoice::green: return OKLCH{0.756, 0.208, 147.0};
    case AccentChoice::orange: return OKLCH{0.782, 0.171, 67.2};
    case AccentChoice::purple: return OKLCH{0.656, 0.227, 312.4};
    }
    return OKLCH{0.624, 0.206, 255.5};
}

} // namespace kestrevane
