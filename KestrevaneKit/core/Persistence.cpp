#include "core/Persistence.h"

#include "core/Log.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QStandardPaths>

namespace kestrevane {

namespace {

const QString stateFileName = QStringLiteral("state.json");

// Writes the bytes atomically; an error description on failure.
std::optional<QString> writeAtomically(const QString& path, const QByteArray& bytes) {
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly)) {
        return file.errorString();
    }
    if (file.write(bytes) != bytes.size()) {
        QString error = file.errorString();
        file.cancelWriting();
        return error;
    }
    if (!file.commit()) {
        return file.errorString();
    }
    return std::nullopt;
}

std::optional<QString> makeFolder(const QString& folder) {
    if (QDir().mkpath(folder)) {
        return std::nullopt;
    }
    return QStringLiteral("the folder %1 could not be created").arg(folder);
}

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

bool Persistence::savingAllowed() const {
    std::lock_guard lock(gateMutex_);
    return savingAllowed_;
}

void Persistence::setSavingAllowed(bool allowed) {
    std::lock_guard lock(gateMutex_);
    savingAllowed_ = allowed;
}

std::optional<Persistence::Snapshot> Persistence::load(const QString& currentFile,
                                                       const std::optional<QString>& legacyFile) {
    QString source;
    QString label;
    bool isCurrent = false;
    if (QFileInfo::exists(currentFile)) {
        source = currentFile;
        label = QStringLiteral("settings load");
        isCurrent = true;
    } else if (legacyFile && QFileInfo::exists(*legacyFile)) {
        source = *legacyFile;
        label = QStringLiteral("legacy settings import");
    } else {
        return std::nullopt;
    }

    QFile file(source);
    QByteArray bytes;
    bool readOK = file.open(QIODevice::ReadOnly);
    if (readOK) {
        bytes = file.readAll();
        readOK = file.error() == QFileDevice::NoError;
    }
    if (!readOK) {
        logLine(label + QStringLiteral(" failed: ") + file.errorString());
        if (isCurrent) {
            setSavingAllowed(false); // it exists but could not be read: never overwrite it
        }
        return std::nullopt;
    }

    std::optional<Snapshot> snapshot;
    if (auto parsed = json::parse(bytes)) {
        snapshot = Snapshot::fromJson(*parsed);
    }
    if (!snapshot) {
        logLine(label + QStringLiteral(" failed: the file is not a JSON object"));
        const bool kept = copyAside(source, bytes, QStringLiteral("unreadable"));
        if (isCurrent) {
            setSavingAllowed(kept);
        }
        return std::nullopt;
    }

    if (isCurrent) {
        if (snapshot->schemaVersion && *snapshot->schemaVersion >= 3) {
            const QString reason = QStringLiteral("from-newer-v") + QString::number(*snapshot->schemaVersion);
            if (!copyAside(source, bytes, reason)) {
                setSavingAllowed(false);
            }
        }
        return snapshot;
    }

    // The legacy file: its bytes become the current file, unchanged.
    std::optional<QString> error = makeFolder(QFileInfo(currentFile).absolutePath());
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

bool Persistence::copyAside(const QString& file, const QByteArray& bytes, const QString& reason) {
    const QFileInfo info(file);
    const QString stamp = clock_->now().toQDateTime().toLocalTime().toString(QStringLiteral("yyyyMMdd-HHmmss"));
    const QString name = info.fileName() + QLatin1Char('.') + reason + QLatin1Char('-') + stamp;
    const QString path = info.absolutePath() + QLatin1Char('/') + name;
    if (auto error = writeAtomically(path, bytes)) {
        logLine(QStringLiteral("settings could not be copied aside (%1) — saving is paused so the original survives")
                    .arg(*error));
        return false;
    }
    logLine(QStringLiteral("settings kept as %1").arg(name));
    return true;
}

void Persistence::save(const Snapshot& snapshot) {
    if (!savingAllowed()) {
        logLine(QStringLiteral("settings save skipped — the unreadable state.json has no backup yet"));
        return;
    }
    std::optional<QString> error = makeFolder(paths_.currentFolder());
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
