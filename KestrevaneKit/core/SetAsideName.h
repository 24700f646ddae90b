#pragma once
// The one name every store gives a file it sets aside (copied or renamed beside itself):
// "<file name>.<reason>-<yyyyMMdd-HHmmss>", the local date and time in ASCII digits. Reasons say
// why: "unreadable", "oversized", "out-of-range", "from-newer-v3", "replaced-values".
#include "core/Date.h"

#include <QString>

namespace kestrevane {

QString setAsideName(const QString& fileName, const QString& reason, const Date& at);

} // namespace kestrevane
