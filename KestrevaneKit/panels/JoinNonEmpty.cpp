/*
 * Empty parts are dropped before joining, so a missing fact leaves no stray separator in the line.
 */
#include "panels/JoinNonEmpty.h"

#include "panels/PanelTexts.h"

namespace kestrevane {

QString joinNonEmpty(const QStringList& parts) {
    QStringList shown;
    for (const QString& part : parts) {
        if (!part.isEmpty()) {
            shown.append(part);
        }
    }
    return shown.join(QString::fromUtf8(paneltexts::partSeparator));
}

} // namespace kestrevane
