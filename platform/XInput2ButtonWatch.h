#pragma once
// Mouse-button presses anywhere on the display, from XInput2 raw button events on the root window,
// and which of them a window of this application received (the server's time of each press tells
// them apart). Nothing is grabbed: the click still goes where it was aimed. Only watched between start() and
// stop(), so the application isn't woken by every click while nobody listens.
#include <QAbstractNativeEventFilter>
#include <QObject>

#include <cstdint>

namespace kestrevane {

class XInput2ButtonWatch : public QObject, public QAbstractNativeEventFilter {
    Q_OBJECT
public:
    explicit XInput2ButtonWatch(QObject* parent = nullptr);
    ~XInput2ButtonWatch() override;

    // False when there is no X11 connection or the server lacks XInput2.
    bool isAvailable() const { return opcode_ != 0; }
    void start();
    void stop();
    bool isWatching() const { return watching_; }

    bool nativeEventFilter(const QByteArray& eventType, void* message, qintptr* result) override;

signals:
    // X11 button number: 1 left, 2 middle, 3 right, 4 to 7 wheel; `time` is the server's time of
    // the press, the same as that of the press event a window of this application gets for it.
    void buttonPressed(int button, quint32 time);
    // A press that a window of this application received, at the server's `time`: told before
    // the application handles the press itself, and after the press's `buttonPressed`.
    void windowPressed(quint32 time);

private:
    void select(bool on);

    std::uint8_t opcode_ = 0;
    bool watching_ = false;
};

} // namespace kestrevane
