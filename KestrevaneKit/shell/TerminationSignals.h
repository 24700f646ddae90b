#pragma once
// Turns SIGTERM and SIGINT into a Qt signal on the main thread (through a socket pair).
#include <QObject>

class QSocketNotifier;

namespace kestrevane {

class TerminationSignals : public QObject {
    Q_OBJECT
public:
    explicit TerminationSignals(QObject* parent = nullptr);
    // False when the signals could not be watched.
    bool install();

signals:
    void terminationRequested();

private:
    QSocketNotifier* notifier_ = nullptr;
};

}  // namespace kestrevane
