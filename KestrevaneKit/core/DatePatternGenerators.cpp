/*
 * Finds the date pattern of a locale through a cache of ICU generators. Both public methods take
 * the lock and then call generatorLocked, which builds a generator or returns the kept one.
 */
#include "core/DatePatternGenerators.h"

#include <unicode/dtptngen.h>
#include <unicode/locid.h>
#include <unicode/unistr.h>

namespace kestrevane {

DatePatternGenerators& DatePatternGenerators::shared() {
    static DatePatternGenerators* const instance = new DatePatternGenerators();
    return *instance;
}

// Defined here, where the ICU class is complete; the header only declares it, and destroying the
// map's unique_ptrs needs the full type.
DatePatternGenerators::DatePatternGenerators() = default;
DatePatternGenerators::~DatePatternGenerators() = default;

icu::DateTimePatternGenerator* DatePatternGenerators::generatorLocked(const QString& locale) {
    if (auto found = generators_.find(locale); found != generators_.end()) {
        return found->second.get();
    }
    UErrorCode status = U_ZERO_ERROR;
    std::unique_ptr<icu::DateTimePatternGenerator> generator(
        icu::DateTimePatternGenerator::createInstance(icu::Locale(locale.toUtf8().constData()), status));
    if (U_FAILURE(status)) {
        // The null is cached as well, so a locale that failed is not tried again.
        generator.reset();
    }
    return generators_.emplace(locale, std::move(generator)).first->second.get();
}

std::optional<QString> DatePatternGenerators::bestPattern(const QString& dateTemplate, const QString& locale) {
    // Held until the pattern is copied out, since the generator itself is used under it.
    std::lock_guard guard(lock_);
    icu::DateTimePatternGenerator* generator = generatorLocked(locale);
    if (generator == nullptr) {
        return std::nullopt;
    }
    UErrorCode status = U_ZERO_ERROR;
    // Both libraries hold UTF-16, so the text passes without conversion, with its length given
    // explicitly.
    const icu::UnicodeString pattern = generator->getBestPattern(
        icu::UnicodeString(reinterpret_cast<const UChar*>(dateTemplate.utf16()), int32_t(dateTemplate.size())),
        status);
    if (U_FAILURE(status)) {
        return std::nullopt;
    }
    return QString(reinterpret_cast<const QChar*>(pattern.getBuffer()), pattern.length());
}

void DatePatternGenerators::prepare(const QString& locale) {
    std::lock_guard guard(lock_);
    generatorLocked(locale);
}

} // namespace kestrevane
