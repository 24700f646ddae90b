/*
 * Prefixes a message and sends it to Qt's info log, with line feeds flattened to spaces.
 */
#include "core/Log.h"

#include <QDebug>

namespace kestrevane {

void logLine(const QString& message) {
    QString line = QStringLiteral("Kestrevane: ") + message;
    line.replace(QLatin1Char('\n'), QLatin1Char(' '));
    qInfo().noquote() << line;
}

} // namespace kestrevane
