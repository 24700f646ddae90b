#pragma once
// One export of an investigation at a time: a save location is chosen, the data (the full CSV, or
// the card as PNG) is produced and written atomically off the main thread, and the result is
// reported. Starting an export cancels the one before; each carries an identifier so a
// superseded or cancelled export changes nothing.
#include "core/TemperatureUnit.h"
#include "history/HistoryInvestigation.h"
#include "history/SaveLocationChooser.h"
#include "theme/ViewEnvironment.h"

#include <QObject>
#include <QPointer>

#include <atomic>
#include <memory>
#include <optional>

class QWidget;

namespace kestrevane {

enum class ExportKind { csv, png };

// Writes `bytes` to `path` atomically (complete or absent); an error description on failure.
std::optional<QString> writeExportFile(const QString& path, const QByteArray& bytes);

class HistoryExporter : public QObject {
    Q_OBJECT
public:
    HistoryExporter(HistoryInvestigation investigation, TemperatureUnit unit, ViewEnvironment environment,
                    std::unique_ptr<SaveLocationChooser> chooser, QWidget* dialogParent, QObject* parent = nullptr);
    ~HistoryExporter() override;

    void startExport(ExportKind kind);
    void cancelExport();
    void setEnvironment(const ViewEnvironment& environment) { environment_ = environment; }

    bool exporting() const { return exporting_; }
    const std::optional<QString>& exportStatus() const { return exportStatus_; }
    const std::optional<QString>& errorMessage() const { return errorMessage_; }

signals:
    void changed();
    // A write ended (saved, failed or dropped); for waiting in tests and tools.
    void finished();

private:
    void chosen(quint64 id, ExportKind kind, const std::optional<QString>& path);
    void written(quint64 id, const QString& path, const std::optional<QString>& error);

    HistoryInvestigation investigation_;
    TemperatureUnit unit_;
    ViewEnvironment environment_;
    std::unique_ptr<SaveLocationChooser> chooser_;
    QPointer<QWidget> dialogParent_;
    quint64 nextID_ = 1;
    quint64 exportID_ = 0; // 0: none
    std::shared_ptr<std::atomic<bool>> cancelled_;
    bool exporting_ = false;
    std::optional<QString> exportStatus_;
    std::optional<QString> errorMessage_;
};

} // namespace kestrevane
