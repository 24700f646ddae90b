#pragma once
// Names in the order people expect: numbers by value ("CPU Core 2" before "CPU Core 10"), case
// and accents second, by the locale's collation through ICU. Qt's own collator leaves out the
// number rule for the C locale, the default of many services: ICU's root collation stands in there.
#include <QLocale>
#include <QStringView>

#include <memory>

namespace kestrevane {

class NaturalOrder {
public:
    explicit NaturalOrder(const QLocale& locale = QLocale());

    // Negative, zero or positive as `a` sorts before, with or after `b`.
    int compare(QStringView a, QStringView b) const;
    bool operator()(QStringView a, QStringView b) const { return compare(a, b) < 0; }

private:
    struct Collation;
    std::shared_ptr<const Collation> collation_; // copies share it: a sort copies its comparison
};

} // namespace kestrevane
