#pragma once
// The helper's local socket server: checks each client before reading a byte from it, logs the
// refused ones (rate-limited) and gives every admitted client its own connection.
#include "HelperConnection.h"
#include "HelperPeerGate.h"
#include "PeerRefusalLog.h"

#include <QLocalServer>
#include <QString>

namespace kestrevane {

class HelperService;

class HelperListener : public QLocalServer {
    Q_OBJECT
public:
    HelperListener(HelperService& service, HelperPeerGate gate, HelperFrameDeadline deadline,
                   QObject* parent = nullptr);

    // Listens at `<runtimeRoot>/kestrevane/<socket name>`, creating the private folder. Gives the
    // reason on failure (another helper already listening counts as one).
    bool start(const QString& runtimeRoot, QString* error);

    QString socketPath() const { return socketPath_; }

signals:
    void refused();

protected:
    void incomingConnection(quintptr socketDescriptor) override;

private:
    HelperService& service_;
    HelperPeerGate gate_;
    HelperFrameDeadline deadline_;
    PeerRefusalLog refusals_;
    QString socketPath_;
};

} // namespace kestrevane
