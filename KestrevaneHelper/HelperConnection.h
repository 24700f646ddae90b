#pragma once
// One client connection: reads length-prefixed request frames one at a time, hands each to the
// service and writes its reply frame. An oversized or unreadable frame gets the contract's
// "invalidCommand" reply and closes the connection; a frame that has begun but is not complete
// within the frame time limit closes it without a reply.
#include <QObject>
#include <QTimer>
#include <functional>
#include <memory>
#include <optional>

class QLocalSocket;

namespace kestrevane {

class HelperService;

// How long a frame may take to arrive in full once its first byte is in, on the helper's
// monotonic clock, and how often an unfinished frame is looked at.
struct HelperFrameDeadline {
    std::function<double()> monotonicSeconds;
    double limitSeconds = 5;
    int checkIntervalMs = 1000;
};

class HelperConnection : public QObject {
    Q_OBJECT
public:
    // Takes ownership of `socket`.
    HelperConnection(QLocalSocket* socket, HelperService& service, HelperFrameDeadline deadline,
                     QObject* parent = nullptr);
    ~HelperConnection() override;

signals:
    // The client went away; the connection deletes itself afterwards.
    void closed();

private:
    void readFrames();
    void dispatch(const QByteArray& payload);
    void deliver(const QByteArray& reply);
    void refuseFrame();
    void finish();
    void checkFrameDeadline();

    // Starts timing the frame now unless it is already timed; stops timing.
    void frameStarted();
    void frameEnded();

    QLocalSocket* socket_;
    HelperService& service_;
    bool busy_ = false;
    bool closing_ = false;
    bool finished_ = false;
    HelperFrameDeadline deadline_;
    std::optional<double> frameStartedAt_;
    QTimer frameTimer_;
    // Replies arriving after the connection went away are dropped.
    std::shared_ptr<int> alive_ = std::make_shared<int>(0);
};

} // namespace kestrevane
