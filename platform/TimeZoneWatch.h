#pragma once
// Notices changes of the system time zone: the /etc/localtime link or file being replaced or
// rewritten (an inotify watch on the file and its folder), and timedated's PropertiesChanged of
// "Timezone" on the system bus (org.freedesktop.timedate1, matched on that sender). Emits
// `changed` once per change it sees; unrelated changes in the folder are ignored.
#include <QDBusConnection>
#include <QFileSystemWatcher>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QVariantMap>

namespace kestrevane::platform {

class TimeZoneWatch : public QObject {
    Q_OBJECT
public:
    explicit TimeZoneWatch(QObject* parent = nullptr);
    // For tests: another file in place of /etc/localtime and another bus.
    TimeZoneWatch(const QString& localtimePath, const QDBusConnection& bus, QObject* parent = nullptr);

signals:
    void changed();

private slots:
    void onPropertiesChanged(const QString& interfaceName, const QVariantMap& changedProperties,
                             const QStringList& invalidatedProperties);

private:
    void rewatch();
    void checkFile();
    QString fileIdentity() const;

    QString path_;
    QString identity_;
    QFileSystemWatcher watcher_;
};

} // namespace kestrevane::platform
