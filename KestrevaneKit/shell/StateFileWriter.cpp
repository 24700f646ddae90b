/*
 * Answers for the state's file writes through a guarded pointer: with the state destroyed, there
 * is nothing to wait for.
 */
#include "shell/StateFileWriter.h"

#include "core/AppState.h"

namespace kestrevane {

StateFileWriter::StateFileWriter(AppState& state) : state_(&state) {}

bool StateFileWriter::isFinished() const { return state_ == nullptr || state_->waitForWrites(0); }

bool StateFileWriter::waitFor(int timeoutMs) { return state_ == nullptr || state_->waitForWrites(timeoutMs); }

}  // namespace kestrevane
