/*
 * Converts a skin to its stored name and back. Both lookups share allSkins and rawValue, so a new
 * skin needs an entry in each to be written and read again.
 */
#include "core/Skin.h"

#include "core/RawValueLookup.h"

namespace kestrevane {

QString rawValue(Skin skin) {
    switch (skin) {
    case Skin::native: return QStringLiteral("native");
    case Skin::expressive: return QStringLiteral("expressive");
    }
    return QStringLiteral("native");
}

std::optional<Skin> skinFromRaw(std::string_view raw) {
    return detail::caseFromRaw(allSkins, raw, [](Skin v) { return rawValue(v); });
}
std::optional<Skin> skinFromRaw(QStringView raw) {
    return detail::caseFromRaw(allSkins, raw, [](Skin v) { return rawValue(v); });
}

} // namespace kestrevane
