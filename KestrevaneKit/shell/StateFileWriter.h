#pragma once
// The state file's writes as something quitting waits for.
#include "core/PendingWriter.h"

#include <QPointer>

namespace kestrevane {

class AppState;

class StateFileWriter : public PendingWriter {
public:
    explicit StateFileWriter(AppState& state);
    bool isFinished() const override;
    bool waitFor(int timeoutMs) override;

private:
    QPointer<AppState> state_;
};

}  // namespace kestrevane
