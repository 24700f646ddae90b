#pragma once
// Desktop changes announced on the root window: the window manager's active window
// (_NET_ACTIVE_WINDOW), current desktop (_NET_CURRENT_DESKTOP) and list of clients
// (_NET_CLIENT_LIST).
#include <QAbstractNativeEventFilter>
#include <QObject>

#include <cstdint>
#include <optional>

namespace kestrevane {

class X11RootPropertyWatch : public QObject, public QAbstractNativeEventFilter {
    Q_OBJECT
public:
    explicit X11RootPropertyWatch(QObject* parent = nullptr);
    ~X11RootPropertyWatch() override;

    bool isAvailable() const { return root_ != 0; }

    bool nativeEventFilter(const QByteArray& eventType, void* message, qintptr* result) override;

signals:
    // The active window now belongs to another process (its _NET_WM_PID is not ours, or it has
    // none). A change to no active window is not reported.
    void otherApplicationActivated();
    // _NET_CURRENT_DESKTOP took a new value.
    void currentDesktopChanged();
    // A client window came or went (a desktop panel, and with it its edge reservation).
    void clientListChanged();

private:
    std::optional<std::uint32_t> readCardinal(std::uint32_t window, std::uint32_t property, std::uint32_t type) const;
    void activeWindowChanged();

    std::uint32_t root_ = 0;
    std::uint32_t activeAtom_ = 0;
    std::uint32_t desktopAtom_ = 0;
    std::uint32_t pidAtom_ = 0;
    std::uint32_t clientListAtom_ = 0;
    std::optional<std::uint32_t> desktop_;
};

} // namespace kestrevane
