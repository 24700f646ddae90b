#pragma once
// The session going to sleep or being locked: logind's PrepareForSleep(true) on the system bus,
// the screen saver's ActiveChanged(true) on the session bus, and the logind session's Lock.
// Every subscription names its service, so only that service's signals arrive.
#include <QDBusConnection>
#include <QDBusObjectPath>
#include <QObject>

namespace kestrevane {

class SessionSleepLockWatch : public QObject {
    Q_OBJECT
public:
    explicit SessionSleepLockWatch(const QDBusConnection& systemBus = QDBusConnection::systemBus(),
                                   const QDBusConnection& sessionBus = QDBusConnection::sessionBus(),
                                   QObject* parent = nullptr);

signals:
    // The screens are about to sleep or be locked.
    void sleepingOrLocking();

private slots:
    void onPrepareForSleep(bool starting);
    void onScreenSaverActiveChanged(bool active);
    void onSessionLock();

private:
    void watchOwnSession();

    QDBusConnection system_;
    QDBusConnection session_;
};

} // namespace kestrevane
