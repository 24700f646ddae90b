#pragma once
// Where the calendar provider reads events from. `read` runs on the provider's worker thread and
// must not touch the stores; it returns the snapshot to publish, or an error text.
#include "core/CalendarSnapshot.h"
#include "core/Date.h"

#include <QString>

#include <atomic>
#include <memory>
#include <optional>
#include <variant>

namespace kestrevane {

struct CalendarReadRequest {
    std::optional<QString> folder;  // the granted folder; none: access not determined
    Date now;
    std::shared_ptr<const std::atomic<bool>> cancelled;  // set when the read is no longer wanted
};

struct CalendarReadOutcome {
    std::variant<CalendarSnapshot, QString> value;  // the snapshot, or why the read failed
    // The read stopped at its time with files still to read that the allowance holds: what it found
    // so far is to be shown now, and the rest read at once.
    bool readAgainSoon = false;
};

class CalendarStore {
public:
    virtual ~CalendarStore() = default;
    virtual CalendarReadOutcome read(const CalendarReadRequest& request) = 0;
    // A descriptor that turns readable when what a read would find may have changed, and stays so
    // until the next read (which alone reads it); -1 when the store tells of no change. Valid for
    // the store's life.
    virtual int changeDescriptor() const { return -1; }
};

} // namespace kestrevane
