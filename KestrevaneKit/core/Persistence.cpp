#include "core/Persistence.h"

#include "core/DataFile.h"
#include "core/JsonValues.h"
#include "core/Log.h"
#include "core/ModuleID.h"
#include "core/SetAsideName.h"

#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>
#include <functional>
#include <optional>
#include <string>

namespace kestrevane {

namespace {

const QString stateFileName = QStringLiteral("state.json");

// A real state file is tens of KB; anything far larger is not one the app wrote.
constexpr qint64 kStateFileMaxBytes = qint64(4) * 1024 * 1024;

// Writes the bytes atomically; an error description on failure (a refusal is logged once by the
// writer itself and comes back as an error too).
std::optional<QString> writeAtomically(const QString& path, const QByteArray& bytes, mode_t permissions = 0600,
                                       bool replace = true) {
    const DataFileWrite written = writeDataFile(path, bytes, permissions, replace);
    if (written.ok) {
        return std::nullopt;
    }
    return written.error;
}

// Where the decoded snapshot lost part of the document it came from: a member or element that its
// encoding does not give back. The format version is always written as the current one.
std::optional<std::string> lostOnDecoding(const Json& document, const StateSnapshot& snapshot) {
    Json written = snapshot.toJson();
    if (const Json* version = json::member(document, "schemaVersion")) {
        written["schemaVersion"] = *version;
    }
    return json::firstLoss(document, written);
}

// Drops, while the file is parsed, the members of the maps keyed by module whose key names no
// module: decoding would drop them anyway, and a file can hold a hundred thousand of them. The
// first one dropped is the file's loss, as decoding would have reported it.
class ModuleKeyFilter {
public:
    bool operator()(int depth, nlohmann::json::parse_event_t event, nlohmann::json& parsed) {
        if (event != nlohmann::json::parse_event_t::key) {
            return true;
        }
        const std::string& key = parsed.get_ref<const std::string&>();
        if (depth == 1) {
            top_ = key;
            second_.clear();
            return true;
        }
        if (depth == 2) {
            second_ = key;
            return keepMember(top_ == "menuBarDisplayModes", top_ + "." + key, key);
        }
        if (depth == 3) {
            const bool moduleMap = top_ == "prefs" && (second_ == "panelSizes" || second_ == "menuBarReadouts" ||
                                                        second_ == "menuBarChartStyles");
            return keepMember(moduleMap, top_ + "." + second_ + "." + key, key);
        }
        return true;
    }
    const std::optional<std::string>& firstDropped() const { return firstDropped_; }

private:
    bool keepMember(bool moduleMap, const std::string& path, const std::string& key) {
        if (!moduleMap || moduleIDFromRawValue(json::fromStdString(key))) {
            return true;
        }
        if (!firstDropped_) {
            firstDropped_ = path;
        }
        return false;
    }

    std::string top_;
    std::string second_;
    std::optional<std::string> firstDropped_;
};

} // namespace

QString PersistencePaths::currentFolder() const { return baseFolder + QStringLiteral("/Kestrevane"); }
QString PersistencePaths::currentFile() const { return currentFolder() + QLatin1Char('/') + stateFileName; }
QString PersistencePaths::legacyFile() const {
    return baseFolder + QStringLiteral("/Brenso/") + stateFileName;
}

PersistencePaths PersistencePaths::standard() {
    QString base = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation);
    if (base.isEmpty()) {
        base = QDir::homePath() + QStringLiteral("/.local/share");
    }
    return PersistencePaths{base};
}

Persistence::Persistence(PersistencePaths paths, std::shared_ptr<const Clock> clock)
    : paths_(std::move(paths)), clock_(clock ? std::move(clock) : Clock::system()) {}

bool Persistence::savingAllowed() const { return !savingClosedReason(); }

std::optional<QString> Persistence::savingClosedReason() const {
    std::lock_guard lock(gateMutex_);
    return savingClosed_;
}

void Persistence::closeSaving(const QString& reason) {
    std::lock_guard lock(gateMutex_);
    if (!savingClosed_) {
        savingClosed_ = reason;
    }
}

std::optional<Persistence::Snapshot> Persistence::load(const QString& currentFile,
                                                       const std::optional<QString>& legacyFile) {
    QString source = currentFile;
    QString label = QStringLiteral("settings load");
    bool isCurrent = true;
    DataFileRead read = readDataFile(currentFile, kStateFileMaxBytes);
    if (read.status == DataFileRead::Status::missing) {
        if (!legacyFile) {
            return std::nullopt;
        }
        source = *legacyFile;
        label = QStringLiteral("legacy settings import");
        isCurrent = false;
        read = readDataFile(source, kStateFileMaxBytes);
        if (read.status == DataFileRead::Status::missing) {
            return std::nullopt;
        }
    }

    const QString name = QFileInfo(source).fileName();
    if (!read.ok()) {
        logLine(label + QStringLiteral(" failed: ") + read.reason(name, kStateFileMaxBytes));
        if (!isCurrent) {
            return std::nullopt;  // the earlier product's file is only ever read
        }
        if (read.status == DataFileRead::Status::tooLarge) {
            // Renamed, never copied: the original keeps its bytes and permissions under a new name.
            if (auto error = setAside(source, QStringLiteral("oversized"))) {
                logLine(QStringLiteral("settings could not be set aside (%1) — saving is paused so the original survives")
                            .arg(*error));
                closeSaving(QStringLiteral("the oversized state.json could not be set aside"));
            }
        } else if (read.refused()) {
            closeSaving(read.reason(name, kStateFileMaxBytes));
        } else {
            closeSaving(QStringLiteral("the unreadable state.json has no backup yet"));
        }
        return std::nullopt;
    }

    const QByteArray& bytes = read.bytes;
    std::optional<Snapshot> snapshot;
    ModuleKeyFilter moduleKeys;
    const std::optional<Json> parsedDocument = json::parse(bytes, std::ref(moduleKeys));
    if (parsedDocument) {
        snapshot = Snapshot::fromJson(*parsedDocument);
    }
    if (!snapshot) {
        logLine(label + QStringLiteral(" failed: the file is not a JSON object"));
        const bool kept = copyAside(source, bytes, QStringLiteral("unreadable"), read.permissions);
        if (isCurrent && !kept) {
            closeSaving(QStringLiteral("the unreadable state.json has no backup yet"));
        }
        return std::nullopt;
    }

    if (isCurrent) {
        if (snapshot->schemaVersion && *snapshot->schemaVersion >= 3) {
            const QString reason = QStringLiteral("from-newer-v") + QString::number(*snapshot->schemaVersion);
            if (!copyAside(source, bytes, reason, read.permissions)) {
                closeSaving(QStringLiteral("the state.json of a newer version has no backup yet"));
            }
        } else if (std::optional<std::string> lost = moduleKeys.firstDropped() ? moduleKeys.firstDropped()
                                                                                : lostOnDecoding(*parsedDocument, *snapshot)) {
            // A value of the wrong type was dropped or replaced by a default: the next save would
            // overwrite the user's original, so it is kept aside first.
            logLine(QStringLiteral("settings held a value that could not be used (%1)").arg(QString::fromStdString(*lost)));
            if (!copyAside(source, bytes, QStringLiteral("replaced-values"), read.permissions)) {
                closeSaving(QStringLiteral("the state.json with unusable values has no backup yet"));
            }
        }
        return snapshot;
    }

    // The legacy file: its bytes become the current file, unchanged.
    std::optional<QString> error = makeDataFolder(QFileInfo(currentFile).absolutePath());
    if (!error) {
        error = writeAtomically(currentFile, bytes);
    }
    if (error) {
        logLine(QStringLiteral("imported settings could not be saved: ") + *error);
    } else {
        logLine(QStringLiteral("imported settings from the previous Brenso data location"));
    }
    return snapshot;
}

QString Persistence::asideName(const QString& file, const QString& reason) const {
    return setAsideName(QFileInfo(file).fileName(), reason, clock_->now());
}

bool Persistence::copyAside(const QString& file, const QByteArray& bytes, const QString& reason, mode_t permissions) {
    const QString name = asideName(file, reason);
    const QString path = QFileInfo(file).absolutePath() + QLatin1Char('/') + name;
    if (auto error = writeAtomically(path, bytes, permissions & 0600, false)) {
        logLine(QStringLiteral("settings could not be copied aside (%1) — saving is paused so the original survives")
                    .arg(*error));
        return false;
    }
    logLine(QStringLiteral("settings kept as %1").arg(name));
    return true;
}

std::optional<QString> Persistence::setAside(const QString& file, const QString& reason) {
    const QString name = asideName(file, reason);
    if (auto error = renameDataFileAside(file, QFileInfo(file).absolutePath() + QLatin1Char('/') + name)) {
        return error;
    }
    logLine(QStringLiteral("settings kept as %1").arg(name));
    return std::nullopt;
}

void Persistence::save(const Snapshot& snapshot) {
    if (std::optional<QString> reason = savingClosedReason()) {
        // Said once: the reason does not change for the rest of the run.
        if (!skipLogged_.exchange(true)) {
            logLine(QStringLiteral("settings save skipped — ") + *reason);
        }
        return;
    }
    std::optional<QString> error = makeDataFolder(paths_.currentFolder());
    if (!error) {
        error = writeAtomically(paths_.currentFile(), json::dumpCompact(snapshot.toJson()));
    }
    if (error) {
        logLine(QStringLiteral("settings save failed: ") + *error);
    }
}

std::map<ModuleID, MenuBarDisplayMode>
Persistence::displayModes(const std::optional<std::map<QString, MenuBarDisplayMode>>& names) {
    std::map<ModuleID, MenuBarDisplayMode> modes;
    if (!names) {
        return modes;
    }
    for (const auto& [name, mode] : *names) {
        auto module = moduleIDFromRawValue(name);
        if (module && offersDisplayModes(*module)) {
            modes[*module] = mode;
        }
    }
    return modes;
}

std::optional<std::map<QString, MenuBarDisplayMode>>
Persistence::displayModeNames(const std::map<ModuleID, MenuBarDisplayMode>& modes) {
    std::map<QString, MenuBarDisplayMode> names;
    for (const auto& [module, mode] : modes) {
        if (offersDisplayModes(module)) {
            names[rawValue(module)] = mode;
        }
    }
    if (names.empty()) {
        return std::nullopt;
    }
    return names;
}

} // namespace kestrevane
