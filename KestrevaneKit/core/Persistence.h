#pragma once
// The user's state file, state.json: where it lives, reading it once at start-up (with a one-time
// import from the earlier product's folder), writing it atomically, and protecting a file that
// cannot be read from ever being overwritten before a copy of it exists. It is read and written
// only as a regular file (see core/DataFile.h); one larger than a few MiB is renamed aside unread.
#include "core/Clock.h"
#include "core/MenuBarDisplayMode.h"
#include "core/ModuleID.h"
#include "core/StateSnapshot.h"

#include <QByteArray>
#include <QString>
#include <atomic>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <sys/types.h>

namespace kestrevane {

class AppState;

// Where the state lives. The base folder is the application data folder ($XDG_DATA_HOME,
// default ~/.local/share); tests give a temporary folder.
struct PersistencePaths {
    QString baseFolder;

    QString currentFolder() const;  // <base>/Kestrevane
    QString currentFile() const;    // <base>/Kestrevane/state.json
    QString legacyFile() const;     // <base>/Brenso/state.json

    static PersistencePaths standard();
};

class Persistence {
public:
    using Snapshot = StateSnapshot;

    explicit Persistence(PersistencePaths paths = PersistencePaths::standard(),
                         std::shared_ptr<const Clock> clock = Clock::system());
    virtual ~Persistence() = default;
    Persistence(const Persistence&) = delete;
    Persistence& operator=(const Persistence&) = delete;

    const PersistencePaths& paths() const { return paths_; }

    // Reads the current file, or, while there is none, imports the legacy file once. Logs every
    // failure; an existing current file that cannot be read or decoded closes the save gate
    // unless a copy of it could be kept aside (an oversized one is renamed aside instead), and
    // a symbolic link, folder, FIFO or device under its name closes it for good.
    std::optional<Snapshot> load(const QString& currentFile, const std::optional<QString>& legacyFile);
    std::optional<Snapshot> load() { return load(paths_.currentFile(), paths_.legacyFile()); }

    // Writes the snapshot to the current file atomically, unless the save gate is closed. Safe to
    // call from a background thread; callers serialise their writes.
    virtual void save(const Snapshot& snapshot);

    // Writes `bytes` beside `file` as "<name>.<reason>-yyyyMMdd-HHmmss" (local time) with the
    // original's `permissions` (at most 0600), never replacing anything; true on success. The file
    // itself is never moved or deleted.
    bool copyAside(const QString& file, const QByteArray& bytes, const QString& reason, mode_t permissions = 0600);

    // Whether saving is still allowed in this run, and if not, why (for the log).
    bool savingAllowed() const;
    std::optional<QString> savingClosedReason() const;

    // Loads and, when a snapshot was obtained, applies it to the state. Main thread, once.
    bool restore(AppState& state);
    // Stores every saved value into the state through its setters, repairing the module order.
    static void apply(const Snapshot& snapshot, AppState& state);

    // The order repair: saved modules of the default order first (each once, in saved order),
    // then the visible missing ones at the end, then the default-hidden missing ones after their
    // nearest predecessor of the default order. Returns the order and the modules to add to the
    // hidden set.
    struct RepairedOrder {
        std::vector<ModuleID> order;
        std::vector<ModuleID> newlyHidden;
    };
    static RepairedOrder repairOrder(const std::vector<ModuleID>& saved);

    // Only modules that offer display modes; other keys are dropped.
    static std::map<ModuleID, MenuBarDisplayMode>
    displayModes(const std::optional<std::map<QString, MenuBarDisplayMode>>& names);
    // The same entries keyed by raw value; nothing when none is left.
    static std::optional<std::map<QString, MenuBarDisplayMode>>
    displayModeNames(const std::map<ModuleID, MenuBarDisplayMode>& modes);

private:
    void closeSaving(const QString& reason);
    QString asideName(const QString& file, const QString& reason) const;
    // Renames `file` to its aside name; an error description on failure.
    std::optional<QString> setAside(const QString& file, const QString& reason);

    PersistencePaths paths_;
    std::shared_ptr<const Clock> clock_;
    mutable std::mutex gateMutex_;
    std::optional<QString> savingClosed_; // the save gate; once closed it stays closed for the run
    std::atomic<bool> skipLogged_{false};
};

} // namespace kestrevane
