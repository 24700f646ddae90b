#pragma once
// The thread the media adapter's output is read and parsed on, and the runs of the adapter on it,
// each known by a number. Calls come from the main thread and are carried out on the stream
// thread in the order they were made; the runs' reports are the sinks' business.
#include "nowplaying/AdapterStream.h"

#include <QThread>

#include <cstdint>
#include <map>

namespace kestrevane {

class AdapterStreamHost {
public:
    AdapterStreamHost();
    // Ends every run (killing what still runs) and the thread.
    ~AdapterStreamHost();
    AdapterStreamHost(const AdapterStreamHost&) = delete;
    AdapterStreamHost& operator=(const AdapterStreamHost&) = delete;

    void launch(std::uint64_t id, QString program, QStringList arguments, AdapterStream::Sinks sinks);
    // Writes `line` to the input of run `id`, if it still runs.
    void send(std::uint64_t id, QByteArray line);
    void terminate(std::uint64_t id);

private:
    QThread thread_;
    QObject* anchor_ = nullptr;  // lives on the thread; the runs are its children
    std::map<std::uint64_t, AdapterStream*> streams_;  // touched on the thread only
};

} // namespace kestrevane
