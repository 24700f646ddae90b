#include "panels/JoinNonEmpty.h"

#include "panels/HardwarePanelTexts.h"

namespace kestrevane {

QString joinNonEmpty(const QStringList& parts) {
    QStringList shown;
    for (const QString& part : parts) {
        if (!part.isEmpty()) {
            shown.append(part);
        }
    }
    return shown.join(QString::fromUtf8(hardwaretexts::separator));
}

} // namespace kestrevane
