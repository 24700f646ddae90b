/*
 * Converts the appearance choice to its stored name and back, with both lookups built on rawValue
 * so that the names are spelled in one place.
 */
#include "core/Appearance.h"

#include "core/RawValueLookup.h"

namespace kestrevane {

QString rawValue(Appearance appearance) {
    switch (appearance) {
    case Appearance::dark: return QStringLiteral("dark");
    case Appearance::light: return QStringLiteral("light");
    case Appearance::system: return QStringLiteral("system");
    }
    // Reached only by a value outside the enumerators, such as one from a cast.
    return QStringLiteral("system");
}

std::optional<Appearance> appearanceFromRaw(std::string_view raw) {
    return detail::caseFromRaw(allAppearances, raw, [](Appearance v) { return rawValue(v); });
}
std::optional<Appearance> appearanceFromRaw(QStringView raw) {
    return detail::caseFromRaw(allAppearances, raw, [](Appearance v) { return rawValue(v); });
}

} // namespace kestrevane
