/*
 * Builds the name by plain concatenation; the C locale keeps the digits ASCII whatever the user's
 * language.
 */
#include "core/SetAsideName.h"

#include <QLocale>

namespace kestrevane {

QString setAsideName(const QString& fileName, const QString& reason, const Date& at) {
    return fileName + QLatin1Char('.') + reason + QLatin1Char('-') +
           QLocale::c().toString(at.toQDateTime().toLocalTime(), QStringLiteral("yyyyMMdd-HHmmss"));
}

} // namespace kestrevane
