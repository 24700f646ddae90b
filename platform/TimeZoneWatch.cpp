/*
 * Joins two independent sources, file-system watches and a D-Bus signal, into the one changed()
 * signal. Watcher events run through checkFile, which renews the watches and then compares a
 * stored fingerprint of the file with a fresh one, so folder noise ends there. The D-Bus slot
 * filters by interface and property name and emits without consulting the fingerprint.
 */
#include "platform/TimeZoneWatch.h"

#include <QDateTime>
#include <QFileInfo>

namespace kestrevane::platform {

namespace {

const QString timedateService = QStringLiteral("org.freedesktop.timedate1");
const QString timezoneProperty = QStringLiteral("Timezone");

} // namespace

TimeZoneWatch::TimeZoneWatch(QObject* parent)
    : TimeZoneWatch(QStringLiteral("/etc/localtime"), QDBusConnection::systemBus(), parent) {}

TimeZoneWatch::TimeZoneWatch(const QString& localtimePath, const QDBusConnection& bus, QObject* parent)
    : QObject(parent), path_(localtimePath), watcher_(this) {
    // The baseline comes first: with an empty identity_, the first unrelated folder event would
    // look like a change.
    identity_ = fileIdentity();
    rewatch();
    // A replaced link shows in the folder; a rewritten file (or link target) on the file itself.
    connect(&watcher_, &QFileSystemWatcher::directoryChanged, this, [this] { checkFile(); });
    connect(&watcher_, &QFileSystemWatcher::fileChanged, this, [this] { checkFile(); });
    if (bus.isConnected()) {
        QDBusConnection(bus).connect(timedateService, QStringLiteral("/org/freedesktop/timedate1"),
                                     QStringLiteral("org.freedesktop.DBus.Properties"),
                                     QStringLiteral("PropertiesChanged"), this,
                                     SLOT(onPropertiesChanged(QString, QVariantMap, QStringList)));
    }
}

void TimeZoneWatch::rewatch() {
    const QString folder = QFileInfo(path_).absolutePath();
    // Re-adds the folder if the watcher has dropped it, for instance after the folder was deleted.
    if (!watcher_.directories().contains(folder)) {
        watcher_.addPath(folder);
    }
    // The file watch follows a link to its target, so a replaced link needs a fresh watch.
    if (!watcher_.files().isEmpty()) {
        watcher_.removePaths(watcher_.files());
    }
    // While the file is absent, the folder watch alone notices its return.
    if (QFileInfo::exists(path_)) {
        watcher_.addPath(path_);
    }
}

QString TimeZoneWatch::fileIdentity() const {
    const QFileInfo info(path_);
    if (!info.exists()) {
        return {};
    }
    // Size and time are those of the link's target; a regular file has an empty first part, as in
    // "|2962|1700000000000".
    return info.symLinkTarget() + QLatin1Char('|') + QString::number(info.size()) + QLatin1Char('|') +
           QString::number(info.lastModified().toMSecsSinceEpoch());
}

void TimeZoneWatch::checkFile() {
    // Watching before reading means a write landing in between still raises a further event.
    rewatch();
    const QString identity = fileIdentity();
    if (identity == identity_) {
        return;
    }
    identity_ = identity;
    emit changed();
}

void TimeZoneWatch::onPropertiesChanged(const QString& interfaceName, const QVariantMap& changedProperties,
                                        const QStringList& invalidatedProperties) {
    if (interfaceName != timedateService) {
        return;
    }
    // A sender may announce a property with its new value or only list it as invalidated.
    if (changedProperties.contains(timezoneProperty) || invalidatedProperties.contains(timezoneProperty)) {
        emit changed();
    }
}

} // namespace kestrevane::platform
