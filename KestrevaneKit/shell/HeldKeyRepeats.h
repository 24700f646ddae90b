#pragma once
// Marks every repeat of a held key as a repeat. Qt on X11 marks one only when, as it reads the key's
// release, the X server's next press of that key is already queued behind it; in a busy
// application it often is not yet, and the press reads as a new one (a held Return turned a page on
// every repeat, a held Delete took out item after item). The server gives a repeat's release and
// its press one timestamp: a press of a key at its last release's time, not marked, is taken and
// delivered again marked as a repeat, so every "once per press" rule (`event->isAutoRepeat()`)
// holds. (A held key's releases are delivered as Qt marks them.)
#include <QObject>

namespace kestrevane {

// What identifies a key event's key and moment.
struct KeyStamp {
    int key = 0;
    quint32 scanCode = 0;
    quint64 time = 0;
};

// Whether `press`, not marked as a repeat, is the repeat that followed `release` (the same key at
// the same time; a time of 0 says nothing).
bool pressRepeatsRelease(const KeyStamp& release, const KeyStamp& press);

class HeldKeyRepeats : public QObject {
public:
    // Watches every key event of the application while it lives.
    explicit HeldKeyRepeats(QObject* parent = nullptr);
    ~HeldKeyRepeats() override;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    KeyStamp lastRelease_;
};

} // namespace kestrevane
