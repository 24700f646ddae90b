/*
 * Takes one client's requests through reading, decoding, answering and replying, one at a time.
 * readFrames sets busy_ when it has a whole frame, dispatch decodes it off the main thread and
 * passes it to the service, and deliver clears busy_, writes the reply and reads again. Once
 * closing_ is set no further frame is read and no reply is delivered. finish and the destructor
 * share finished_, so the service hears of the close exactly once.
 */
#include "HelperConnection.h"

#include "HelperService.h"
#include "helper/HelperTexts.h"
#include "OffMainThread.h"

#include "contract/HelperCodec.h"
#include "contract/HelperFrame.h"

#include <QLocalSocket>

namespace kestrevane {

HelperConnection::HelperConnection(QLocalSocket* socket, HelperService& service, HelperFrameDeadline deadline,
                                   QObject* parent)
    : QObject(parent), socket_(socket), service_(service), deadline_(std::move(deadline)) {
    frameTimer_.setInterval(deadline_.checkIntervalMs);
    connect(&frameTimer_, &QTimer::timeout, this, &HelperConnection::checkFrameDeadline);
    // As a child, the socket is deleted together with this connection.
    socket_->setParent(this);
    // While a request is being answered nothing more is taken from the socket; this caps what
    // piles up meanwhile at one largest request.
    socket_->setReadBufferSize(HelperFrame::headerSize + HelperFrame::requestLimit);
    connect(socket_, &QLocalSocket::readyRead, this, &HelperConnection::readFrames);
    connect(socket_, &QLocalSocket::disconnected, this, &HelperConnection::finish);
    service_.connectionOpened();
    // Bytes that came in before readyRead was connected would raise no signal here, so one read is
    // queued to pick them up.
    QMetaObject::invokeMethod(this, &HelperConnection::readFrames, Qt::QueuedConnection);
}

HelperConnection::~HelperConnection() {
    // True when the connection is destroyed while still in use, for example with its parent.
    // closed is not emitted then, but the service's count still comes out right.
    if (!finished_) {
        finished_ = true;
        service_.connectionClosed();
    }
}

void HelperConnection::readFrames() {
    if (busy_ || closing_ || socket_->state() != QLocalSocket::ConnectedState) {
        return;
    }
    const HelperFrame::Next next = HelperFrame::take(*socket_, HelperFrame::requestLimit);
    switch (next.status) {
    case HelperFrame::Status::incomplete:
        // With no bytes waiting no frame has begun, so a client that is quiet between requests is
        // not timed.
        if (socket_->bytesAvailable() > 0) {
            frameStarted();
        }
        return;
    case HelperFrame::Status::oversized:
        frameEnded();
        refuseFrame();
        return;
    case HelperFrame::Status::complete:
        // Timing stops before the request is handed on, so a slow answer does not count against
        // the client.
        frameEnded();
        busy_ = true;
        dispatch(next.payload);
        return;
    }
}

void HelperConnection::dispatch(const QByteArray& payload) {
    // The callbacks hold a plain this, so they test this weak pointer before touching it. It
    // expires in finish, or with the object itself.
    std::weak_ptr<int> alive = alive_;
    runOffMainThread<HelperCodecResult<HelperRequest>>(
        [payload] { return HelperCodec::decode<HelperRequest>(payload); },
        [this, alive](HelperCodecResult<HelperRequest> request) {
            if (alive.expired()) {
                return;
            }
            if (!request) {
                refuseFrame();
                return;
            }
            const auto reply = [this, alive](const QByteArray& bytes) {
                if (!alive.expired()) {
                    deliver(bytes);
                }
            };
            if (request.value->operation == HelperRequestOperation::fetchMetrics) {
                service_.fetchMetrics(reply);
            } else {
                service_.performCommand(request.value->command, reply);
            }
        });
}

void HelperConnection::deliver(const QByteArray& reply) {
    busy_ = false;
    if (closing_ || socket_->state() != QLocalSocket::ConnectedState) {
        return;
    }
    socket_->write(HelperFrame::wrap(reply));
    // Requests that arrived while busy_ was set had their readyRead passed over, so they must be
    // looked for here.
    readFrames();
}

void HelperConnection::refuseFrame() {
    closing_ = true;
    busy_ = false;
    if (socket_->state() == QLocalSocket::ConnectedState) {
        const HelperCommandResponse refusal{
            false, HelperFailure{HelperFailure::Code::invalidCommand, QString::fromLatin1(helpertexts::commandUndecodable)}};
        socket_->write(HelperFrame::wrap(HelperService::encodeCommandReply(refusal)));
        // Qt sends what is still waiting to be written before it closes, so the refusal can go out
        // first; the disconnected signal then leads to finish.
        socket_->disconnectFromServer();
    } else {
        finish();
    }
}

void HelperConnection::frameStarted() {
    // A frame already being timed keeps its first start time, so sending it byte by byte does not
    // extend the limit.
    if (!frameStartedAt_) {
        frameStartedAt_ = deadline_.monotonicSeconds();
        frameTimer_.start();
    }
}

void HelperConnection::frameEnded() {
    frameStartedAt_.reset();
    frameTimer_.stop();
}

void HelperConnection::checkFrameDeadline() {
    if (!frameStartedAt_ || busy_ || closing_) {
        return;
    }
    // With the default 5 s limit and 1 s check, a stalled frame is ended roughly 5 to 6 s after
    // its timing began.
    if (deadline_.monotonicSeconds() - *frameStartedAt_ < deadline_.limitSeconds) {
        return;
    }
    // A client that starts a frame and never finishes it would hold the connection forever.
    frameEnded();
    closing_ = true;
    if (socket_->state() == QLocalSocket::ConnectedState) {
        socket_->disconnectFromServer();
    } else {
        finish();
    }
}

// alive_ is dropped at once because the object lives on until deleteLater takes effect, and a
// reply could come in between. Deletion is deferred because this can run inside a signal of the
// socket, which is a child of this object.
void HelperConnection::finish() {
    if (finished_) {
        return;
    }
    finished_ = true;
    frameEnded();
    alive_.reset();
    service_.connectionClosed();
    emit closed();
    deleteLater();
}

} // namespace kestrevane
