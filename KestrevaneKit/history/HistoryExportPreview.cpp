/*
 * Builds the export sheet and keeps it in step with a HistoryExporter that does the actual work.
 * The buttons only start or cancel an export; the exporter's changed signal then leads to
 * refresh(), which reads the state back and sets buttons, progress, status and error. Closing,
 * hiding and destroying the sheet each cancel the export, so cancelExport() is also called when
 * none is running. Fonts and fixed colours come from restyle(), while the status colour depends on
 * the export and is set in refresh().
 */
#include "history/HistoryExportPreview.h"

#include "history/HistoryExportCard.h"
#include "history/HistoryPaint.h"
#include "history/HistoryTexts.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QProgressBar>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

namespace kestrevane {

namespace {

constexpr long long previewRows = 50;

// The rounded tile behind the CSV preview.
class TileBox : public QWidget {
public:
    explicit TileBox(QWidget* parent) : QWidget(parent) {}
    // Set by restyle(); assigning it does not repaint by itself.
    QColor fill;

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        QPainterPath path;
        path.addRoundedRect(QRectF(rect()), 7, 7);
        p.fillPath(path, fill);
    }
};

} // namespace

HistoryExportPreview::HistoryExportPreview(HistoryInvestigation investigation, TemperatureUnit unit,
                                           const ViewEnvironment& environment,
                                           std::unique_ptr<SaveLocationChooser> chooser, std::function<void()> dismiss,
                                           QWidget* parent)
    : QWidget(parent), investigation_(std::move(investigation)), environment_(environment)
{
    // Created before anything else, since refresh() and the button handlers use it without a null
    // test. The parameter has been moved from by now, so the body reads investigation_.
    exporter_ = new HistoryExporter(investigation_, unit, environment_, std::move(chooser), this, this);
    const int n = static_cast<int>(investigation_.series.size());
    // Three series give 202 + 240 = 442 high. The width of 560 less two margins of 18 leaves 524,
    // enough for the 520 card. sizeHint() must return the same size.
    setFixedSize(560, HistoryExportCard::cardHeight(static_cast<std::size_t>(n)) + 240);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(18, 18, 18, 18);
    column->setSpacing(12);

    auto* titleRow = new QHBoxLayout;
    title_ = new QLabel(historytexts::exportTitle(), this);
    titleRow->addWidget(title_);
    titleRow->addStretch(1);
    closeButton_ = new QPushButton(historytexts::close(), this);
    // Cancels first, then dismisses; `dismiss` may be empty, and the handler does nothing after
    // it.
    connect(closeButton_, &QPushButton::clicked, this, [this, dismiss = std::move(dismiss)] {
        exporter_->cancelExport();
        if (dismiss)
            dismiss();
    });
    titleRow->addWidget(closeButton_);
    column->addLayout(titleRow);

    card_ = new HistoryExportCard(investigation_, unit, environment_, this);
    column->addWidget(card_);

    auto* box = new TileBox(this);
    csvBox_ = box;
    box->setFixedHeight(120);
    auto* boxLayout = new QVBoxLayout(box);
    boxLayout->setContentsMargins(0, 0, 0, 0);
    auto* scroll = new QScrollArea(box);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidgetResizable(true);
    scroll->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll->viewport()->setAutoFillBackground(false);
    auto* content = new QWidget(scroll);
    content->setAutoFillBackground(false);
    auto* contentLayout = new QVBoxLayout(content);
    contentLayout->setContentsMargins(8, 8, 8, 8);
    contentLayout->setSpacing(4);
    csv_ = new QLabel(investigation_.csvText(previewRows), content);
    csv_->setTextInteractionFlags(Qt::TextSelectableByMouse);
    // Plain text keeps QLabel from guessing that CSV content resembling markup is rich text.
    csv_->setTextFormat(Qt::PlainText);
    csv_->setAccessibleName(QStringLiteral("CSV preview"));
    contentLayout->addWidget(csv_);
    // The label exists only when rows are left over: 120 rows report 70 more, while exactly 50
    // leave moreRows_ null.
    if (investigation_.rowCount() > previewRows) {
        moreRows_ = new QLabel(historytexts::moreRows(investigation_.rowCount() - previewRows), content);
        contentLayout->addWidget(moreRows_);
    }
    contentLayout->addStretch(1);
    scroll->setWidget(content);
    styleHistoryScrollArea(scroll, environment_.theme);
    // QScrollArea::setWidget turns the background fill on for its widget, so it must be switched
    // off again here for the tile to show through.
    content->setAutoFillBackground(false);
    boxLayout->addWidget(scroll);
    column->addWidget(box);

    auto* statusRow = new QHBoxLayout;
    progress_ = new QProgressBar(this);
    // An empty range makes Qt show a busy indicator, with no percentage.
    progress_->setRange(0, 0);
    progress_->setFixedSize(16, 16);
    progress_->setTextVisible(false);
    status_ = new QLabel(this);
    statusRow->addWidget(progress_);
    statusRow->addWidget(status_, 1);
    column->addLayout(statusRow);
    error_ = new QLabel(this);
    error_->setWordWrap(true);
    column->addWidget(error_);

    auto* buttons = new QHBoxLayout;
    csvButton_ = new QPushButton(historytexts::exportCsv(), this);
    pngButton_ = new QPushButton(historytexts::exportPng(), this);
    cancelButton_ = new QPushButton(historytexts::cancel(), this);
    buttons->addWidget(csvButton_);
    buttons->addWidget(pngButton_);
    buttons->addWidget(cancelButton_);
    buttons->addStretch(1);
    column->addLayout(buttons);
    column->addStretch(1);
    connect(csvButton_, &QPushButton::clicked, this, [this] { exporter_->startExport(ExportKind::csv); });
    connect(pngButton_, &QPushButton::clicked, this, [this] { exporter_->startExport(ExportKind::png); });
    connect(cancelButton_, &QPushButton::clicked, this, [this] { exporter_->cancelExport(); });
    connect(exporter_, &HistoryExporter::changed, this, [this] { refresh(); });
    // Both calls need every widget above to exist. refresh() also gives the sheet its idle look
    // before the first changed signal.
    restyle();
    refresh();
}

// Cancels while the exporter and the labels still exist; QWidget's destructor deletes the child
// widgets only after this body.
HistoryExportPreview::~HistoryExportPreview() { exporter_->cancelExport(); }

QSize HistoryExportPreview::sizeHint() const
{
    return QSize(560, HistoryExportCard::cardHeight(investigation_.series.size()) + 240);
}

// Derives everything from the exporter's present state, so it may run at any time and repeatedly.
// Disabled export buttons keep a second export from being started here while one runs.
void HistoryExportPreview::refresh()
{
    const bool exporting = exporter_->exporting();
    csvButton_->setEnabled(!exporting);
    pngButton_->setEnabled(!exporting);
    cancelButton_->setVisible(exporting);
    progress_->setVisible(exporting);
    const std::optional<QString>& status = exporter_->exportStatus();
    // A running export comes first and shows its status, or the preparing text if it has none yet.
    // Once it has ended, a remaining status appears in the theme's good colour; without one the
    // label is emptied and hidden.
    if (exporting) {
        status_->setText(status.value_or(historytexts::preparing()));
        setHistoryLabelColour(status_, environment_.theme.sub);
        status_->setVisible(true);
    } else if (status) {
        status_->setText(*status);
        setHistoryLabelColour(status_, environment_.theme.good);
        status_->setVisible(true);
    } else {
        status_->clear();
        status_->setVisible(false);
    }
    const std::optional<QString>& error = exporter_->errorMessage();
    // Independent of the status branches above, so an error can stand beside a status.
    error_->setVisible(error.has_value());
    error_->setText(error.value_or(QString()));
    status_->setAccessibleName(status_->text());
    error_->setAccessibleName(error_->text());
}

void HistoryExportPreview::restyle()
{
    const Theme& theme = environment_.theme;
    const Fonts& fonts = environment_.fonts;
    title_->setFont(fonts.label(15, QFont::DemiBold));
    setHistoryLabelColour(title_, theme.text);
    csv_->setFont(fonts.figure(9.5));
    setHistoryLabelColour(csv_, theme.text);
    // Null when the preview already holds every row.
    if (moreRows_ != nullptr) {
        moreRows_->setFont(fonts.label(10.5));
        setHistoryLabelColour(moreRows_, theme.sub);
    }
    status_->setFont(fonts.label(11));
    error_->setFont(fonts.label(11));
    setHistoryLabelColour(error_, theme.bad);
    // csvBox_ is declared as a plain QWidget because TileBox is local to this source file. The
    // cast holds as long as the constructor puts a TileBox there.
    static_cast<TileBox*>(csvBox_)->fill = theme.tile;
    for (QPushButton* button : {closeButton_, csvButton_, pngButton_, cancelButton_}) {
        button->setFont(fonts.label(12));
        styleHistoryButton(button, theme);
    }
}

// The exporter and the card are handed the new environment as well. refresh() has to follow
// restyle(), which leaves the status colour alone, and update() repaints the background drawn in
// paintEvent.
void HistoryExportPreview::setEnvironment(const ViewEnvironment& environment)
{
    environment_ = environment;
    exporter_->setEnvironment(environment);
    static_cast<HistoryExportCard*>(card_)->setEnvironment(environment);
    restyle();
    refresh();
    update();
}

void HistoryExportPreview::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.fillRect(rect(), exportBackground(environment_.theme));
}

// Covers the ways of hiding the sheet that do not go through its Close button.
void HistoryExportPreview::hideEvent(QHideEvent* event)
{
    exporter_->cancelExport();
    QWidget::hideEvent(event);
}

} // namespace kestrevane
