#include "core/NaturalOrder.h"

#include <unicode/coll.h>
#include <unicode/locid.h>

#include <QString>

namespace kestrevane {

struct NaturalOrder::Collation {
    std::unique_ptr<icu::Collator> collator;
};

NaturalOrder::NaturalOrder(const QLocale& locale) {
    auto collation = std::make_shared<Collation>();
    // "C" and the other names ICU does not know fall back to the root collation, which is the
    // order of the common languages; numbers are compared by value in every one.
    const icu::Locale where =
        locale.language() == QLocale::C ? icu::Locale::getRoot() : icu::Locale(locale.name().toUtf8().constData());
    UErrorCode status = U_ZERO_ERROR;
    collation->collator.reset(icu::Collator::createInstance(where, status));
    if (U_FAILURE(status) || !collation->collator) {
        status = U_ZERO_ERROR;
        collation->collator.reset(icu::Collator::createInstance(icu::Locale::getRoot(), status));
    }
    if (collation->collator) {
        status = U_ZERO_ERROR;
        collation->collator->setAttribute(UCOL_NUMERIC_COLLATION, UCOL_ON, status);
        // Letters, then accents; case is no difference.
        collation->collator->setStrength(icu::Collator::SECONDARY);
    }
    collation_ = std::move(collation);
}

int NaturalOrder::compare(QStringView a, QStringView b) const {
    if (!collation_->collator) {
        return a.compare(b, Qt::CaseInsensitive);
    }
    UErrorCode status = U_ZERO_ERROR;
    const UCollationResult result = collation_->collator->compare(a.utf16(), static_cast<int32_t>(a.size()), b.utf16(),
                                                                  static_cast<int32_t>(b.size()), status);
    if (U_FAILURE(status)) {
        return a.compare(b, Qt::CaseInsensitive);
    }
    return static_cast<int>(result);
}

} // namespace kestrevane
