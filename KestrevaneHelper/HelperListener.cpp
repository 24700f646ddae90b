/*
 * Sets up the helper's socket and turns each incoming descriptor into a connection or a refusal.
 * The gate is asked first, and both early exits close the descriptor by hand; after that the
 * QLocalSocket owns it. Connections are children of the listener, so destroying it ends them too.
 */
#include "HelperListener.h"

#include "HelperConnection.h"

#include "contract/KestrevaneHelperContract.h"
#include "platform/RuntimeDirectory.h"

#include <QDir>
#include <QFileInfo>
#include <QLocalSocket>
#include <unistd.h>

namespace kestrevane {

// refusals_ takes its clock from deadline_, as the parameter has been moved from by then;
// deadline_ must stay declared first.
HelperListener::HelperListener(HelperService& service, HelperPeerGate gate, HelperFrameDeadline deadline,
                               QObject* parent)
    : QLocalServer(parent),
      service_(service),
      gate_(std::move(gate)),
      deadline_(std::move(deadline)),
      refusals_(deadline_.monotonicSeconds) {}

bool HelperListener::start(const QString& runtimeRoot, QString* error) {
    const auto folder = platform::RuntimeDirectory::ensurePrivate(
        runtimeRoot, QString::fromLatin1(KestrevaneHelperContract::runtimeFolderName));
    if (!folder.ok()) {
        *error = folder.error;
        return false;
    }
    const QString path = QDir(folder.path).filePath(QString::fromLatin1(KestrevaneHelperContract::socketFileName));
    // exists follows links and reports false for a dangling one, so links are tested separately.
    if (QFileInfo(path).isSymLink() || QFileInfo::exists(path)) {
        // A socket that still answers belongs to a running helper; one that does not is stale.
        QLocalSocket probe;
        probe.connectToServer(path);
        if (probe.waitForConnected(500)) {
            probe.abort();
            *error = QStringLiteral("another helper is listening at %1").arg(path);
            return false;
        }
        QLocalServer::removeServer(path);
    }
    // Must come before listen, which applies it: only the helper's own user gets access to the
    // socket.
    setSocketOptions(QLocalServer::UserAccessOption);
    if (!listen(path)) {
        *error = QStringLiteral("%1: %2").arg(path, errorString());
        return false;
    }
    socketPath_ = path;
    return true;
}

void HelperListener::incomingConnection(quintptr socketDescriptor) {
    const int fd = int(socketDescriptor);
    if (const std::optional<QString> who = gate_.refusal(fd)) {
        refusals_.refused(*who);
        ::close(fd);
        emit refused();
        return;
    }
    auto* socket = new QLocalSocket;
    if (!socket->setSocketDescriptor(socketDescriptor, QLocalSocket::ConnectedState, QIODevice::ReadWrite)) {
        delete socket;
        ::close(fd);
        return;
    }
    // No pointer is kept: the connection deletes itself when its client goes, or goes with this
    // parent.
    new HelperConnection(socket, service_, deadline_, this);
}

} // namespace kestrevane
