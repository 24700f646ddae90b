/*
 * Turns several D-Bus signals into the single sleepingOrLocking() signal. The constructor
 * subscribes on each bus that is connected and leaves out the other, so one missing bus doesn't
 * stop the rest. The session's own Lock signal needs a further step, since its object path must
 * first be asked for. One lock may be reported by more than one source and nothing here merges
 * them, so receivers must expect repeats.
 */
#include "platform/SessionSleepLockWatch.h"

#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>

#include <unistd.h>

namespace kestrevane {

namespace {
const QString login1 = QStringLiteral("org.freedesktop.login1");
const QString screenSaver = QStringLiteral("org.freedesktop.ScreenSaver");
} // namespace

SessionSleepLockWatch::SessionSleepLockWatch(const QDBusConnection& systemBus, const QDBusConnection& sessionBus,
                                             QObject* parent)
    : QObject(parent), system_(systemBus), session_(sessionBus) {
    if (system_.isConnected()) {
        system_.connect(login1, QStringLiteral("/org/freedesktop/login1"), QStringLiteral("org.freedesktop.login1.Manager"),
                        QStringLiteral("PrepareForSleep"), this, SLOT(onPrepareForSleep(bool)));
        watchOwnSession();
    }
    if (session_.isConnected()) {
        // The signal is subscribed to on both object paths, so it is caught whichever one the
        // screen saver sends from.
        for (const QString& path : {QStringLiteral("/org/freedesktop/ScreenSaver"), QStringLiteral("/ScreenSaver")}) {
            session_.connect(screenSaver, path, screenSaver, QStringLiteral("ActiveChanged"), this,
                             SLOT(onScreenSaverActiveChanged(bool)));
        }
    }
}

void SessionSleepLockWatch::watchOwnSession() {
    QDBusMessage call = QDBusMessage::createMethodCall(login1, QStringLiteral("/org/freedesktop/login1"),
                                                       QStringLiteral("org.freedesktop.login1.Manager"),
                                                       QStringLiteral("GetSessionByPID"));
    call << static_cast<uint>(::getpid());
    // Asked without blocking, so Lock signals sent before the reply arrives are not seen. The
    // watcher is a child of this object and goes with it if the reply never comes.
    auto* watcher = new QDBusPendingCallWatcher(system_.asyncCall(call), this);
    connect(watcher, &QDBusPendingCallWatcher::finished, this, [this](QDBusPendingCallWatcher* finished) {
        finished->deleteLater();
        const QDBusPendingReply<QDBusObjectPath> reply = *finished;
        if (reply.isError()) {
            return; // not in a logind session: the screen saver still reports locking
        }
        system_.connect(login1, reply.value().path(), QStringLiteral("org.freedesktop.login1.Session"),
                        QStringLiteral("Lock"), this, SLOT(onSessionLock()));
    });
}

// logind sends the same signal with false on waking, which is not passed on.
void SessionSleepLockWatch::onPrepareForSleep(bool starting) {
    if (starting) {
        emit sleepingOrLocking();
    }
}

void SessionSleepLockWatch::onScreenSaverActiveChanged(bool active) {
    if (active) {
        emit sleepingOrLocking();
    }
}

void SessionSleepLockWatch::onSessionLock() { emit sleepingOrLocking(); }

} // namespace kestrevane
