#pragma once
// One run of the media adapter in stream mode, living on the provider's stream thread: it starts
// the adapter by absolute path with an argument list (no shell), cuts its output into lines,
// parses them there and hands each snapshot on; media commands go to the running adapter as lines
// on its standard input. Created, driven and deleted on that thread by AdapterStreamHost.
#include "core/NowPlayingSnapshot.h"
#include "nowplaying/NowPlayingLineAccumulator.h"

#include <QObject>
#include <QProcess>
#include <QStringList>
#include <QTimer>

#include <functional>
#include <optional>

namespace kestrevane {

class AdapterStream : public QObject {
    Q_OBJECT
public:
    static constexpr qint64 pendingInputCap = 4096;
    // How often an adapter that was stopped (SIGSTOP, a debugger) is looked at again while a
    // command waits for it.
    static constexpr int stoppedCheckMs = 200;

    struct Sinks {
        std::function<void(NowPlayingSnapshot)> snapshot;  // one call per parsed line, in order
        std::function<void()> launchFailed;
        std::function<void()> ended;                       // the adapter exited
        std::function<void()> done;                        // nothing more will happen; may be deleted
    };

    AdapterStream(QString program, QStringList arguments, Sinks sinks);
    ~AdapterStream() override;

    // Starts the adapter; a failure is reported through `launchFailed`.
    void launch();
    // Writes `line` to the adapter's input, without waiting; dropped when the adapter is not
    // running or has left more than pendingInputCap bytes unread. While the adapter is stopped it
    // takes nothing in: only the latest line waits, written once it runs again (presses are not
    // queued up to be replayed all at once).
    void send(const QByteArray& line);
    // Asks the adapter to end without waiting for it and reports nothing more but `done` once the
    // adapter is gone.
    void terminate();

private:
    void readOutput();
    void finish();
    // Whether the adapter is stopped (its state in /proc is "T" or "t").
    bool adapterStopped() const;
    void sendHeld();

    QString program_;
    QStringList arguments_;
    Sinks sinks_;
    QProcess* process_ = nullptr;
    NowPlayingLineAccumulator accumulator_;
    std::optional<QByteArray> heldArtwork_;  // the artwork this run's lines last named
    std::optional<QByteArray> heldLine_;     // the latest command sent while the adapter was stopped
    QTimer* stoppedCheck_ = nullptr;
    bool terminated_ = false;
    bool finished_ = false;
};

} // namespace kestrevane
