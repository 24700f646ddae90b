/*
 * Builds the card for a selected interval once, in the constructor: a header with the interval and
 * an export button, then either one chart row per series or a single notice when no series has a
 * reading. Fonts and colours are kept apart in restyle, which runs at the end of construction and
 * again whenever setEnvironment stores a new theme. The investigation has no setter, so another
 * selection needs another view.
 */
#include "history/HistoryInvestigationView.h"

#include "history/HistoryPaint.h"
#include "history/HistorySmallMultiple.h"
#include "history/HistoryTexts.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QVBoxLayout>

#include <algorithm>

namespace kestrevane {

QString investigationIntervalText(const HistoryInvestigation& investigation)
{
    return investigation.timeLabel(investigation.interval.start) + QStringLiteral(" – ") +
           investigation.timeLabel(investigation.interval.end);
}

HistoryInvestigationView::HistoryInvestigationView(HistoryInvestigation investigation, std::function<void()> onExport,
                                                   TemperatureUnit unit, const ViewEnvironment& environment,
                                                   QWidget* parent)
    : QWidget(parent), investigation_(std::move(investigation)), environment_(environment)
{
    // Leaves the corners outside the rounded card that paintEvent fills see-through.
    setAttribute(Qt::WA_TranslucentBackground);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(10, 10, 10, 10);
    column->setSpacing(8);
    auto* header = new QHBoxLayout;
    auto* texts = new QVBoxLayout;
    texts->setSpacing(2);
    title_ = new QLabel(historytexts::selectedInterval(), this);
    interval_ = new QLabel(investigationIntervalText(investigation_), this);
    texts->addWidget(title_);
    texts->addWidget(interval_);
    header->addLayout(texts);
    header->addStretch(1);
    exportButton_ = new QPushButton(historytexts::previewExport(), this);
    exportButton_->setAccessibleName(historytexts::previewExport());
    // The callback may be empty, and a click then does nothing. The connection owns it and ends
    // with this view.
    connect(exportButton_, &QPushButton::clicked, this, [onExport = std::move(onExport)] {
        if (onExport)
            onExport();
    });
    header->addWidget(exportButton_);
    column->addLayout(header);

    // One reading in one series is enough for the rows. A series without readings then still gets
    // its row, with the missing-value text in place of a number.
    const bool anyReading = std::any_of(investigation_.series.begin(), investigation_.series.end(),
                                        [](const auto& series) { return !series.readings.empty(); });
    if (!anyReading) {
        empty_ = new QLabel(historytexts::noAlignedReadings(), this);
        empty_->setWordWrap(true);
        column->addWidget(empty_);
    } else {
        // The rows share one interval and one gap limit, so the same moment falls at the same x in
        // each chart.
        for (const HistoryInvestigation::Series& series : investigation_.series)
            column->addWidget(new HistorySmallMultiple(series, investigation_.interval, investigation_.maxGap(), unit,
                                                       environment_, this));
        if (investigation_.hasGaps()) {
            note_ = new QLabel(historytexts::breaksNote(), this);
            note_->setWordWrap(true);
            column->addWidget(note_);
        }
    }
    // Must come after the widgets exist, because restyle uses the title, interval and button
    // without a null check.
    restyle();
}

void HistoryInvestigationView::restyle()
{
    const Theme& theme = environment_.theme;
    title_->setFont(environment_.fonts.label(13, QFont::DemiBold));
    setHistoryLabelColour(title_, theme.text);
    interval_->setFont(environment_.fonts.figure(10));
    setHistoryLabelColour(interval_, theme.sub);
    // At most one of the two exists, since the constructor creates them in opposite branches.
    for (QLabel* label : {empty_, note_}) {
        if (label != nullptr) {
            label->setFont(environment_.fonts.label(label == empty_ ? 11 : 10.5));
            setHistoryLabelColour(label, theme.sub);
        }
    }
    exportButton_->setFont(environment_.fonts.label(12));
    styleHistoryButton(exportButton_, environment_.theme);
}

void HistoryInvestigationView::setEnvironment(const ViewEnvironment& environment)
{
    environment_ = environment;
    restyle();
    update();
}

void HistoryInvestigationView::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    QPainterPath card;
    card.addRoundedRect(QRectF(rect()), 10, 10);
    p.fillPath(card, environment_.theme.tile);
}

} // namespace kestrevane
