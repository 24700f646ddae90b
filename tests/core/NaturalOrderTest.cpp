/*
 * Checks that names holding numbers sort by the value of the number, whatever the locale. One test
 * sorts a shuffled list with the comparator built for three explicit locales; the other goes
 * through a sensor snapshot while the process default locale is C, so the ordering is also covered
 * where the caller passes no locale.
 */
#include "core/NaturalOrder.h"
#include "core/SensorsSnapshot.h"

#include <QStringList>

#include <gtest/gtest.h>

#include <algorithm>

using namespace kestrevane;

namespace {

// Sets the application's default locale for one scope, as a service started under LANG=C has it.
class DefaultLocale {
public:
    explicit DefaultLocale(const QLocale& locale) { QLocale::setDefault(locale); }
    // The member initializer of previous_ runs before the constructor body, so it holds the
    // default in force before setDefault replaced it, and this puts that one back.
    ~DefaultLocale() { QLocale::setDefault(previous_); }
    DefaultLocale(const DefaultLocale&) = delete;
    DefaultLocale& operator=(const DefaultLocale&) = delete;

private:
    QLocale previous_;
};

} // namespace

TEST(NaturalOrder, NumbersByValueInEveryLocale)
{
    const QStringList shuffled{"CPU Core 12", "cpu core 2", "CPU Core 10", "Ambient", "CPU Core 1", "CPU Core 11",
                               "Émission 3", "Emission 20", "NVMe0", "nvme1"};
    const QStringList expected{"Ambient", "CPU Core 1", "cpu core 2", "CPU Core 10", "CPU Core 11", "CPU Core 12",
                               "Émission 3", "Emission 20", "NVMe0", "nvme1"};
    for (const QLocale& locale : {QLocale::c(), QLocale(QStringLiteral("en_US")), QLocale(QStringLiteral("de_DE"))}) {
        QStringList names = shuffled;
        std::stable_sort(names.begin(), names.end(), NaturalOrder(locale));
        EXPECT_EQ(names, expected) << locale.name().toStdString();
        // Equal apart from case: neither comes first, so a stable sort keeps their order.
        EXPECT_EQ(NaturalOrder(locale).compare(u"Left Fan", u"left fan"), 0) << locale.name().toStdString();
    }
}

TEST(NaturalOrder, SensorNamesUnderTheCLocale)
{
    using S = SensorReading::Section;
    const DefaultLocale c(QLocale::c());
    SensorsSnapshot sensors;
    // The input is in plain character order, where "10" comes before "2", so an ordering that
    // falls back to comparing characters would leave it unchanged and fail.
    for (const char* name : {"CPU Core 1", "CPU Core 10", "CPU Core 11", "CPU Core 12", "CPU Core 2"}) {
        sensors.readings.push_back({QString::fromUtf8(name), QString::fromUtf8(name), SensorUnit::celsius, 50,
                                    S::temperatures, std::nullopt});
    }
    const auto groups = sensors.readingsBySection();
    ASSERT_EQ(groups.size(), 1u);
    QStringList names;
    for (const SensorReading& reading : groups[0].second) {
        names << reading.name;
    }
    EXPECT_EQ(names, (QStringList{"CPU Core 1", "CPU Core 2", "CPU Core 10", "CPU Core 11", "CPU Core 12"}));
}
