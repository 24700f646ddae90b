// Raw values and fixed colours of the appearance, skin and accent choices.
#include "theme/AccentChoice.h"
#include "theme/Appearance.h"
#include "theme/ColorHex.h"
#include "theme/Skin.h"

namespace kestrevane {

namespace {

// Finds a case by running rawValue over the list, so the spelling of each case stands in one place
// only. The match is exact: "dark" finds Appearance::dark, while "Dark" or an empty text gives
// nullopt.
template <typename Enum, std::size_t N>
std::optional<Enum> fromRaw(const std::array<Enum, N>& cases, std::string_view raw) {
    for (Enum value : cases) {
        // toStdString gives UTF-8, so raw is compared as UTF-8 bytes.
        if (rawValue(value).toStdString() == raw) {
            return value;
        }
    }
    return std::nullopt;
}

// The same search for UTF-16 text, which needs no conversion before comparing.
template <typename Enum, std::size_t N>
std::optional<Enum> fromRaw(const std::array<Enum, N>& cases, QStringView raw) {
    for (Enum value : cases) {
        if (rawValue(value) == raw) {
            return value;
        }
    }
    return std::nullopt;
}

} // namespace

// The texts must stay distinct within an enum, because fromRaw returns the first case that
// matches. The return after the switch serves a value outside the listed cases.
QString rawValue(Appearance appearance) {
    switch (appearance) {
    case Appearance::dark: return QStringLiteral("dark");
    case Appearance::light: return QStringLiteral("light");
    case Appearance::system: return QStringLiteral("system");
    }
    return QStringLiteral("system");
}

// Only the cases in allAppearances are tried, so a new one must be added there and in rawValue
// before it can be read back.
std::optional<Appearance> appearanceFromRaw(std::string_view raw) { return fromRaw(allAppearances, raw); }
std::optional<Appearance> appearanceFromRaw(QStringView raw) { return fromRaw(allAppearances, raw); }

QString rawValue(Skin skin) {
    switch (skin) {
    case Skin::native: return QStringLiteral("native");
    case Skin::expressive: return QStringLiteral("expressive");
    }
    return QStringLiteral("native");
}

std::optional<Skin> skinFromRaw(std::string_view raw) { return fromRaw(allSkins, raw); }
std::optional<Skin> skinFromRaw(QStringView raw) { return fromRaw(allSkins, raw); }

QString rawValue(AccentChoice accent) {
    switch (accent) {
    case AccentChoice::blue: return QStringLiteral("blue");
    case AccentChoice::green: return QStringLiteral("green");
    case AccentChoice::orange: return QStringLiteral("orange");
    case AccentChoice::purple: return QStringLiteral("purple");
    }
    return QStringLiteral("blue");
}

std::optional<AccentChoice> accentChoiceFromRaw(std::string_view raw) { return fromRaw(allAccentChoices, raw); }
std::optional<AccentChoice> accentChoiceFromRaw(QStringView raw) { return fromRaw(allAccentChoices, raw); }

// Only Appearance::light selects the first colour of each pair; system gets the same one as dark,
// so green under system is #30D158.
QColor accentColor(AccentChoice accent, Appearance appearance) {
    const bool light = appearance == Appearance::light;
    switch (accent) {
    case AccentChoice::blue: return colorFromHex(light ? u"#0064D2" : u"#0A84FF");
    case AccentChoice::green: return colorFromHex(light ? u"#248A3D" : u"#30D158");
    case AccentChoice::orange: return colorFromHex(light ? u"#C45200" : u"#FF9F0A");
    case AccentChoice::purple: return colorFromHex(light ? u"#8944AB" : u"#BF5AF2");
    }
    return colorFromHex(light ? u"#0064D2" : u"#0A84FF");
}

// Takes no appearance, so an accent has one value for light and dark. These numbers are written
// out separately from the hex colours above: changing an accent means editing both functions, and
// for blue also the fallback after each switch.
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
