// The kept pattern generators: each locale's pattern for each template is what a generator built
// for that locale alone picks, whichever locales and threads asked before.
#include "core/DatePatternGenerators.h"

#include <QString>
#include <gtest/gtest.h>
#include <unicode/dtptngen.h>
#include <unicode/locid.h>

#include <memory>
#include <thread>
#include <vector>

namespace kestrevane {
namespace {

// Builds a new ICU generator on every call and shares nothing with DatePatternGenerators, so its
// answer cannot depend on earlier requests. That makes it the reference the kept generators are
// compared with.
QString freshPattern(const QString& dateTemplate, const QString& locale) {
    UErrorCode status = U_ZERO_ERROR;
    std::unique_ptr<icu::DateTimePatternGenerator> generator(
        icu::DateTimePatternGenerator::createInstance(icu::Locale(locale.toUtf8().constData()), status));
    EXPECT_TRUE(U_SUCCESS(status));
    // QString and ICU both store UTF-16 in 16-bit units, so the buffers are reinterpreted in both
    // directions without any conversion. The returned QString copies the characters, because
    // `pattern` dies with this function.
    const icu::UnicodeString pattern = generator->getBestPattern(
        icu::UnicodeString(reinterpret_cast<const UChar*>(dateTemplate.utf16()), int32_t(dateTemplate.size())),
        status);
    return QString(reinterpret_cast<const QChar*>(pattern.getBuffer()), pattern.length());
}

struct Case {
    const char* dateTemplate;
    const char* locale;
    const char* pattern;  // what ICU picks
};
// The locale changes between rows that share a template, so a generator kept for the wrong locale
// shows up: "jm" must give "HH:mm" for de_DE straight after "h:mm" with a day period for en_US.
// The literals follow ICU's locale data and may need changing with another ICU.
const Case cases[] = {
    {"jm", "en_US", "h:mm\u202Fa"},
    {"jm", "de_DE", "HH:mm"},
    {"EEE d MMM", "en_GB", "EEE, d MMM"},
    {"jm", "ko_KR", "a h:mm"},
    {"jms", "en_US", "h:mm:ss\u202Fa"},
    {"EEE d MMM", "de_DE", "EEE, d. MMM"},
    {"jm", "en_US_POSIX", "h:mm\u202Fa"},
};

TEST(DatePatternGenerators, EachLocaleGivesItsOwnPatternWhateverWasAskedBefore) {
    DatePatternGenerators& generators = DatePatternGenerators::shared();
    // Only de_DE is prepared, so the other locales are first met inside bestPattern.
    generators.prepare(QStringLiteral("de_DE"));
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.dateTemplate) + " " + c.locale);
        const QString dateTemplate = QString::fromUtf8(c.dateTemplate);
        const QString locale = QString::fromUtf8(c.locale);
        EXPECT_EQ(generators.bestPattern(dateTemplate, locale), QString::fromUtf8(c.pattern));
        EXPECT_EQ(generators.bestPattern(dateTemplate, locale), freshPattern(dateTemplate, locale));
    }
}

// Start-up prepares a locale on a worker while the main thread may already ask for it.
TEST(DatePatternGenerators, ThreadsPreparingAndAskingAtOnceGetTheSamePatterns) {
    // The test above uses none of these locales, so it cannot have prepared them for this one.
    const QStringList locales = {QStringLiteral("fr_FR"), QStringLiteral("ja_JP"), QStringLiteral("pt_BR")};
    std::vector<std::vector<std::optional<QString>>> seen(8);
    std::vector<std::thread> threads;
    // `seen` has its full size before any thread starts and each thread appends only to its own
    // element, so no lock is needed. Threads 0, 2, 4 and 6 prepare before asking, the odd ones
    // just ask. `t` is captured by value because the loop keeps changing it.
    for (std::size_t t = 0; t < seen.size(); ++t) {
        threads.emplace_back([&, t] {
            for (int round = 0; round < 20; ++round) {
                for (const QString& locale : locales) {
                    if (t % 2 == 0) {
                        DatePatternGenerators::shared().prepare(locale);
                    }
                    seen[t].push_back(DatePatternGenerators::shared().bestPattern(QStringLiteral("jm"), locale));
                }
            }
        });
    }
    for (std::thread& thread : threads) {
        thread.join();
    }
    // Each locale's answer from a generator of its own, worked out once.
    std::vector<QString> expected;
    for (const QString& locale : locales) {
        expected.push_back(freshPattern(QStringLiteral("jm"), locale));
    }
    for (const auto& answers : seen) {
        // 20 rounds of 3 locales give 60 answers. They were pushed in the order of `locales`, so
        // answer 7 belongs to 7 % 3 = 1, ja_JP.
        ASSERT_EQ(answers.size(), 60u);
        for (std::size_t i = 0; i < answers.size(); ++i) {
            EXPECT_EQ(answers[i], expected[i % 3]);
        }
    }
}

}  // namespace
}  // namespace kestrevane
