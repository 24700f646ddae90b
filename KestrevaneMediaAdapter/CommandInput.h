#pragma once
// The stream's input: the media commands of the process that started it, one word a line. Lines
// are read as they come, without blocking the stream; a line longer than lineCap is dropped whole.
// At the end of the input (or an error) reading stops and the stream goes on.
#include <QByteArray>
#include <QObject>
#include <QSocketNotifier>

#include <functional>

namespace kestrevane {

class CommandInput : public QObject {
public:
    static constexpr qsizetype lineCap = 256;

    CommandInput(int fd, std::function<void(const QByteArray&)> onLine, QObject* parent = nullptr);

private:
    void readAvailable();

    int fd_;
    std::function<void(const QByteArray&)> onLine_;
    QSocketNotifier notifier_;
    QByteArray pending_;
    bool skipping_ = false;  // inside an overlong line, up to its line feed
};

} // namespace kestrevane
