#pragma once
// The user's state file, state.json: where it lives, reading it once at start-up (with a one-time
// import from the earlier product's folder), writing it atomically, and protecting a file that
// cannot be read from ever being overwritten before a copy of it exists.
#include "core/Clock.h"
#include "core/MenuBarDisplayMode.h"
#include "core/ModuleID.h"
#include "core/StateSnapshot.h"

#include <QByteArray>
#include <QString>
#include <map>
#include <memory>
#include <mutex>
#include <optional>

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
    // unless a copy of it could be kept aside.
    std::optional<Snapshot> load(const QString& currentFile, const std::optional<QString>& legacyFile);
    std::optional<Snapshot> load() { return load(paths_.currentFile(), paths_.legacyFile()); }

    // Writes the snapshot to the current file atomically, unless the save gate is closed. Safe to
    // call from a background thread; callers serialise their writes.
    virtual void save(const Snapshot& snapshot);

    // Writes `bytes` beside `file` as "<name>.<reason>-yyyyMMdd-HHmmss" (local time); true on
    // success. The file itself is never moved or deleted.
    bool copyAside(const QString& file, const QByteArray& bytes, const QString& reason);

    // Whether saving is still allowed in this run.
    bool savingAllowed() const;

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
    void setSavingAllowed(bool allowed);

    PersistencePaths paths_;
    std::shared_ptr<const Clock> clock_;
    mutable std::mutex gateMutex_;
    bool savingAllowed_ = true; // the save gate; once closed it stays closed for the run
};

} // namespace kestrevane
