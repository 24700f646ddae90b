#pragma once
// The export sheet: the export card as the PNG will show it, the first 50 rows of the CSV, the
// status of the running export, and the buttons "Export CSV…", "Export chart PNG…" and, while an
// export runs, "Cancel".
#include "history/HistoryExporter.h"

#include <QWidget>

#include <functional>

class QLabel;
class QProgressBar;
class QPushButton;

namespace kestrevane {

class HistoryExportPreview : public QWidget, public EnvironmentAware {
    Q_OBJECT
public:
    HistoryExportPreview(HistoryInvestigation investigation, TemperatureUnit unit, const ViewEnvironment& environment,
                         std::unique_ptr<SaveLocationChooser> chooser, std::function<void()> dismiss,
                         QWidget* parent = nullptr);
    ~HistoryExportPreview() override;

    void setEnvironment(const ViewEnvironment& environment) override;
    QSize sizeHint() const override;

    HistoryExporter& exporter() const { return *exporter_; }
    QPushButton* csvButton() const { return csvButton_; }
    QPushButton* pngButton() const { return pngButton_; }
    QPushButton* cancelButton() const { return cancelButton_; }
    QLabel* statusLabel() const { return status_; }
    QLabel* errorLabel() const { return error_; }
    QLabel* moreRowsLabel() const { return moreRows_; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    void refresh();
    void restyle();

    HistoryInvestigation investigation_;
    ViewEnvironment environment_;
    HistoryExporter* exporter_;
    QLabel* title_ = nullptr;
    QPushButton* closeButton_ = nullptr;
    QWidget* card_ = nullptr;
    QWidget* csvBox_ = nullptr;
    QLabel* csv_ = nullptr;
    QLabel* moreRows_ = nullptr;
    QProgressBar* progress_ = nullptr;
    QLabel* status_ = nullptr;
    QLabel* error_ = nullptr;
    QPushButton* csvButton_ = nullptr;
    QPushButton* pngButton_ = nullptr;
    QPushButton* cancelButton_ = nullptr;
};

} // namespace kestrevane
