#pragma once
// A listening Unix stream socket at a path, told of by the event loop: what QLocalServer does for
// the single-instance socket, with Qt Core alone, so that the application loads no network
// library (and the Kerberos and proxy libraries behind it) at every start.
//
// The socket file is left to its user only (mode 0600, in a folder the caller keeps private).
// Connections are taken non-blocking and close-on-exec. When a connection cannot be accepted for
// want of descriptors (or memory), the server stops and removes its socket file, so that whoever
// watches the folder can listen again once there are some.
#include <QObject>
#include <QSocketNotifier>
#include <QString>

#include <sys/types.h>

namespace kestrevane::platform {

class LocalSocketServer : public QObject {
    Q_OBJECT
public:
    explicit LocalSocketServer(QObject* parent = nullptr);
    ~LocalSocketServer() override;

    // Listens at `path`, replacing whatever non-folder entry has its name; false with
    // `errorString` set.
    bool listen(const QString& path);
    // Stops listening and removes the socket file when it is still the one it made.
    void close();
    bool isListening() const { return fd_ >= 0; }
    QString errorString() const { return error_; }
    // The next waiting connection, owned by the caller, or -1 when none waits (or the server
    // stopped: see above).
    int nextPendingConnection();

signals:
    // Connections wait; take them with nextPendingConnection until it gives -1.
    void newConnection();

private:
    int fd_ = -1;
    QString path_;
    dev_t device_ = 0;
    ino_t inode_ = 0;
    QString error_;
    // Kept for the server's life and pointed at each socket in turn: closing may come from a slot of
    // its own signal (a connection it could not accept), where only disabling it is safe.
    QSocketNotifier notifier_{QSocketNotifier::Read};
};

} // namespace kestrevane::platform
