/*
 * An application-wide event filter remembers the stamp of the last key release seen at a window
 * and compares each unmarked press with it; a match is replaced by a synchronous copy flagged as
 * auto-repeat.
 */
#include "shell/HeldKeyRepeats.h"

#include <QCoreApplication>
#include <QKeyEvent>
#include <QWindow>

namespace kestrevane {

bool pressRepeatsRelease(const KeyStamp& release, const KeyStamp& press) {
    // Without the zero check, events lacking a timestamp would match on time 0. A release at 5000
    // matches the same key's press at 5000, not one at 5001.
    return press.time != 0 && press.time == release.time && press.key == release.key &&
           press.scanCode == release.scanCode;
}

HeldKeyRepeats::HeldKeyRepeats(QObject* parent) : QObject(parent) {
    if (QCoreApplication::instance() != nullptr) {
        QCoreApplication::instance()->installEventFilter(this);
    }
}

HeldKeyRepeats::~HeldKeyRepeats() {
    if (QCoreApplication::instance() != nullptr) {
        QCoreApplication::instance()->removeEventFilter(this);
    }
}

bool HeldKeyRepeats::eventFilter(QObject* watched, QEvent* event) {
    // A key event from the server reaches its window first, then the window's focused widget (and
    // that widget's parents); it is looked at once, at the window.
    if ((event->type() != QEvent::KeyPress && event->type() != QEvent::KeyRelease) ||
        qobject_cast<QWindow*>(watched) == nullptr) {
        return false;
    }
    auto* key = static_cast<QKeyEvent*>(event);
    const KeyStamp stamp{key->key(), key->nativeScanCode(), key->timestamp()};
    if (event->type() == QEvent::KeyRelease) {
        lastRelease_ = stamp;
        return false;
    }
    // The copy sent below passes through this filter again; its auto-repeat flag lets it through
    // here, which prevents endless recursion.
    if (key->isAutoRepeat() || !pressRepeatsRelease(lastRelease_, stamp)) {
        return false;
    }
    QKeyEvent repeat(QEvent::KeyPress, key->key(), key->modifiers(), key->nativeScanCode(), key->nativeVirtualKey(),
                     key->nativeModifiers(), key->text(), true, key->count(), key->device());
    repeat.setTimestamp(key->timestamp());
    QCoreApplication::sendEvent(watched, &repeat);
    // The original stops here, so its sender learns only from this flag whether the copy was
    // accepted.
    key->setAccepted(repeat.isAccepted());
    return true;
}

} // namespace kestrevane
