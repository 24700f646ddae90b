/*
 * Keeps adapter streams on a thread of their own and finds them by number. Each call is posted to
 * anchor_, which lives on that thread, so streams_ needs no lock. A stream's done sink takes it
 * out of the map, after which send and terminate for its number do nothing.
 */
#include "nowplaying/AdapterStreamHost.h"

namespace kestrevane {

AdapterStreamHost::AdapterStreamHost() {
    thread_.setObjectName(QStringLiteral("nowplaying.stream"));
    anchor_ = new QObject;
    anchor_->moveToThread(&thread_);
    // Deleting the anchor as the thread finishes also deletes its child streams, whose destructors
    // kill their processes.
    QObject::connect(&thread_, &QThread::finished, anchor_, &QObject::deleteLater);
    thread_.start();
}

AdapterStreamHost::~AdapterStreamHost() {
    thread_.quit();
    thread_.wait();
}

void AdapterStreamHost::launch(std::uint64_t id, QString program, QStringList arguments, AdapterStream::Sinks sinks) {
    QMetaObject::invokeMethod(anchor_, [this, id, program = std::move(program), arguments = std::move(arguments),
                                        sinks = std::move(sinks)]() mutable {
        AdapterStream::Sinks withDone = std::move(sinks);
        // Replaces any done sink the caller passed in.
        withDone.done = [this, id] {
            const auto found = streams_.find(id);
            if (found != streams_.end()) {
                // The stream is still inside its own finish here, so deletion has to be deferred.
                found->second->deleteLater();
                streams_.erase(found);
            }
        };
        auto* stream = new AdapterStream(std::move(program), std::move(arguments), std::move(withDone));
        stream->setParent(anchor_);
        // Registered before launching, since a failed start calls done before launch returns and
        // must find the entry.
        streams_[id] = stream;
        stream->launch();
    });
}

void AdapterStreamHost::send(std::uint64_t id, QByteArray line) {
    QMetaObject::invokeMethod(anchor_, [this, id, line = std::move(line)] {
        const auto found = streams_.find(id);
        if (found != streams_.end()) {
            found->second->send(line);
        }
    });
}

void AdapterStreamHost::terminate(std::uint64_t id) {
    QMetaObject::invokeMethod(anchor_, [this, id] {
        const auto found = streams_.find(id);
        if (found != streams_.end()) {
            found->second->terminate();
        }
    });
}

} // namespace kestrevane
