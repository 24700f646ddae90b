/*
 * Carries one export from the choice of a save location to a reported result. startExport gives
 * the chooser a callback that leads to chosen, which renders a PNG itself or copies the
 * investigation for a CSV, then leaves the file to a pool thread; written receives the outcome
 * through the application's event loop. The identifier ties these steps together: a step whose
 * identifier is no longer exportID_ leaves the state alone. A shared flag lets the worker see a
 * cancel without touching the exporter.
 */
#include "history/HistoryExporter.h"

#include "history/HistoryExportCard.h"
#include "history/HistoryTexts.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QSaveFile>
#include <QThreadPool>

namespace kestrevane {

std::optional<QString> writeExportFile(const QString& path, const QByteArray& bytes)
{
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return file.errorString();
    if (file.write(bytes) != bytes.size()) {
        // The text is read before cancelWriting, while it still describes the failed write.
        const QString error = file.errorString();
        file.cancelWriting();
        return error;
    }
    if (!file.commit())
        return file.errorString();
    return std::nullopt;
}

HistoryExporter::HistoryExporter(HistoryInvestigation investigation, TemperatureUnit unit, ViewEnvironment environment,
                                 std::unique_ptr<SaveLocationChooser> chooser, QWidget* dialogParent, QObject* parent)
    : QObject(parent), investigation_(std::move(investigation)), unit_(unit), environment_(environment),
      chooser_(chooser ? std::move(chooser) : makeSaveFileDialog()), dialogParent_(dialogParent)
{
}

HistoryExporter::~HistoryExporter()
{
    // A worker may outlive the exporter. It holds its own share of the flag, so setting it here
    // still reaches it.
    exportID_ = 0;
    if (cancelled_)
        *cancelled_ = true;
}

void HistoryExporter::startExport(ExportKind kind)
{
    cancelExport();
    exporting_ = true;
    const quint64 id = nextID_++;
    exportID_ = id;
    cancelled_ = std::make_shared<std::atomic<bool>>(false);
    exportStatus_ = historytexts::choosingLocation();
    errorMessage_.reset();
    emit changed();
    const bool csv = kind == ExportKind::csv;
    // The QPointer turns null once the exporter is destroyed, so an answer that comes after that
    // is ignored.
    chooser_->begin(dialogParent_, csv ? historytexts::csvFileName() : historytexts::pngFileName(),
                    csv ? QStringLiteral("CSV (*.csv)") : QStringLiteral("PNG (*.png)"),
                    [self = QPointer<HistoryExporter>(this), id, kind](const std::optional<QString>& path) {
                        if (self)
                            self->chosen(id, kind, path);
                    });
}

void HistoryExporter::cancelExport()
{
    // Cleared before the chooser is cancelled: should it answer from inside cancel(), chosen finds
    // no matching identifier and returns.
    exportID_ = 0;
    if (cancelled_)
        *cancelled_ = true;
    chooser_->cancel();
    const bool was = exporting_ || exportStatus_;
    exporting_ = false;
    exportStatus_.reset();
    if (was)
        emit changed();
}

void HistoryExporter::chosen(quint64 id, ExportKind kind, const std::optional<QString>& path)
{
    if (id != exportID_)
        return;
    if (!path || cancelled_->load()) {
        exporting_ = false;
        exportStatus_.reset();
        emit changed();
        return;
    }
    exportStatus_ = historytexts::writing();
    emit changed();
    std::optional<QByteArray> png;
    if (kind == ExportKind::png) {
        png = exportCardPng(investigation_, unit_, environment_);
        if (!png) {
            written(id, *path, historytexts::renderFailed());
            return;
        }
    }
    // Producing the CSV and writing run on a worker; the result comes back queued.
    QThreadPool::globalInstance()->start([self = QPointer<HistoryExporter>(this), id, path = *path,
                                          investigation = kind == ExportKind::csv ? investigation_ : HistoryInvestigation{},
                                          png = std::move(png), cancelled = cancelled_] {
        // For a CSV png is empty and the copied investigation is used; for a PNG an empty
        // investigation was captured instead.
        QByteArray bytes = png ? *png : investigation.csvText(std::nullopt).toUtf8();
        std::optional<QString> error;
        if (!cancelled->load())
            error = writeExportFile(path, bytes);
        // Read again because a cancel may arrive during the write, which is then reported as
        // dropped.
        const bool dropped = cancelled->load();
        QMetaObject::invokeMethod(
            QCoreApplication::instance(),
            [self, id, path, error, dropped] {
                if (!self)
                    return;
                // Identifier 0 fails the check in written, so a dropped export changes no state
                // and only emits finished.
                if (dropped)
                    self->written(0, path, error);
                else
                    self->written(id, path, error);
            },
            Qt::QueuedConnection);
    });
}

void HistoryExporter::written(quint64 id, const QString& path, const std::optional<QString>& error)
{
    // exportID_ is 0 while no export is active, so without the first test a dropped result would
    // match it.
    if (id != 0 && id == exportID_) {
        if (error)
            errorMessage_ = historytexts::failed(*error);
        else
            exportStatus_ = historytexts::saved(QFileInfo(path).fileName());
        if (error)
            exportStatus_.reset();
        exporting_ = false;
        emit changed();
    }
    emit finished();
}

} // namespace kestrevane
