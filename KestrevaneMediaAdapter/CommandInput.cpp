#include "CommandInput.h"

#include <cerrno>
#include <unistd.h>

namespace kestrevane {

CommandInput::CommandInput(int fd, std::function<void(const QByteArray&)> onLine, QObject* parent)
    : QObject(parent), fd_(fd), onLine_(std::move(onLine)), notifier_(fd, QSocketNotifier::Read) {
    connect(&notifier_, &QSocketNotifier::activated, this, &CommandInput::readAvailable);
}

void CommandInput::readAvailable() {
    // One read per wake-up: the input is readable, so it does not block (the descriptor is left
    // as it was given, a terminal's too).
    char buffer[4096];
    ssize_t count;
    do {
        count = read(fd_, buffer, sizeof buffer);
    } while (count < 0 && errno == EINTR);
    if (count < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
        return;
    }
    if (count <= 0) {
        notifier_.setEnabled(false);
        return;
    }
    pending_.append(buffer, count);
    qsizetype feed;
    while ((feed = pending_.indexOf('\n')) >= 0) {
        const QByteArray line = pending_.left(feed).trimmed();
        pending_.remove(0, feed + 1);
        if (skipping_) {
            skipping_ = false;
        } else if (!line.isEmpty() && feed <= lineCap) {
            onLine_(line);
        }
    }
    if (pending_.size() > lineCap) {
        pending_.clear();
        skipping_ = true;
    }
}

} // namespace kestrevane
