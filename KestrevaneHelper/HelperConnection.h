#pragma once
// One client connection: reads length-prefixed request frames one at a time, hands each to the
// service and writes its reply frame. An oversized or unreadable frame gets the contract's
// "invalidCommand" reply and closes the connection.
#include <QObject>
#include <memory>

class QLocalSocket;

namespace kestrevane {

class HelperService;

class HelperConnection : public QObject {
    Q_OBJECT
public:
    // Takes ownership of `socket`.
    HelperConnection(QLocalSocket* socket, HelperService& service, QObject* parent = nullptr);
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

    QLocalSocket* socket_;
    HelperService& service_;
    bool busy_ = false;
    bool closing_ = false;
    bool finished_ = false;
    // Replies arriving after the connection went away are dropped.
    std::shared_ptr<int> alive_ = std::make_shared<int>(0);
};

} // namespace kestrevane
