#pragma once
// The locale's own date pattern for a template ("jm", "EEE d MMM" …), from one ICU
// DateTimePatternGenerator per locale, built on first use and kept for the life of the process:
// building one reads a good part of the locale's data (milliseconds), and every clock formatter
// made from a template needs one.
//
// Thread safety: every method may be called from any thread; one mutex guards the generators
// (an ICU generator is not safe to share unguarded). `prepare` builds a locale's generator ahead of
// its first use, so start-up can have it built on a worker while the interface is being set up.
#include <QString>

#include <unicode/uversion.h>

#include <memory>
#include <mutex>
#include <optional>
#include <unordered_map>

U_NAMESPACE_BEGIN
class DateTimePatternGenerator;
U_NAMESPACE_END

namespace kestrevane {

class DatePatternGenerators {
public:
    // The one instance, never destroyed (formatters may be built while the process shuts down).
    static DatePatternGenerators& shared();

    // The locale's best pattern for the template, in ICU's syntax; none when ICU builds no
    // generator for the locale or picks no pattern.
    std::optional<QString> bestPattern(const QString& dateTemplate, const QString& locale);
    // Builds the locale's generator now, when it is not built yet.
    void prepare(const QString& locale);

    DatePatternGenerators(const DatePatternGenerators&) = delete;
    DatePatternGenerators& operator=(const DatePatternGenerators&) = delete;

private:
    DatePatternGenerators();
    ~DatePatternGenerators();
    // The locale's generator (null when ICU could not build one); called under the lock.
    icu::DateTimePatternGenerator* generatorLocked(const QString& locale);

    std::mutex lock_;
    std::unordered_map<QString, std::unique_ptr<icu::DateTimePatternGenerator>> generators_;
};

} // namespace kestrevane
