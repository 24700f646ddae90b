/*
 * Lays out an investigation as a fixed-size widget and turns that widget into a picture. The same
 * class serves on screen and in the file: exportCardPng calls renderExportCard, which builds a
 * temporary card, renders it into an image and hands that back for encoding. These functions
 * create a QWidget, so they belong on the GUI thread.
 */
#include "history/HistoryExportCard.h"

#include "history/HistoryInvestigationView.h"
#include "history/HistoryPaint.h"
#include "history/HistorySmallMultiple.h"
#include "history/HistoryTexts.h"

#include <QBuffer>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QVBoxLayout>

namespace kestrevane {

HistoryExportCard::HistoryExportCard(HistoryInvestigation investigation, TemperatureUnit unit,
                                     const ViewEnvironment& environment, QWidget* parent)
    : QWidget(parent), investigation_(std::move(investigation)), environment_(environment)
{
    // The height follows the number of series: three give 42 × 3 + 76 = 202.
    setFixedSize(cardWidth, cardHeight(investigation_.series.size()));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(12, 12, 12, 12);
    column->setSpacing(8);
    title_ = new QLabel(historytexts::cardTitle(), this);
    interval_ = new QLabel(investigationIntervalText(investigation_), this);
    column->addWidget(title_);
    column->addWidget(interval_);
    // Every small multiple gets the same interval and gap limit, so the one pair of time labels
    // below holds for all of them.
    for (const HistoryInvestigation::Series& series : investigation_.series)
        column->addWidget(new HistorySmallMultiple(series, investigation_.interval, investigation_.maxGap(), unit,
                                                   environment_, this));
    auto* axis = new QHBoxLayout;
    startLabel_ = new QLabel(investigation_.timeLabel(investigation_.interval.start), this);
    endLabel_ = new QLabel(investigation_.timeLabel(investigation_.interval.end), this);
    axis->addWidget(startLabel_);
    axis->addStretch(1);
    axis->addWidget(endLabel_);
    column->addLayout(axis);
    column->addStretch(1);
    // Must come after all four labels exist, since restyle() uses them without a null test.
    restyle();
}

void HistoryExportCard::restyle()
{
    title_->setFont(environment_.fonts.label(14, QFont::DemiBold));
    setHistoryLabelColour(title_, environment_.theme.text);
    interval_->setFont(environment_.fonts.figure(10));
    setHistoryLabelColour(interval_, environment_.theme.sub);
    for (QLabel* label : {startLabel_, endLabel_}) {
        label->setFont(environment_.fonts.figure(9.5));
        setHistoryLabelColour(label, environment_.theme.sub);
    }
}

void HistoryExportCard::setEnvironment(const ViewEnvironment& environment)
{
    environment_ = environment;
    restyle();
    update();
}

void HistoryExportCard::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.fillRect(rect(), environment_.theme.panel);
}

QColor exportBackground(const Theme& theme)
{
    // renderExportCard fills an image without alpha with this colour, and the export sheet paints
    // its background with it.
    return theme.isLight() ? QColor(0xf5, 0xf5, 0xf7) : QColor(0x1b, 0x1c, 0x22);
}

QImage renderExportCard(const HistoryInvestigation& investigation, TemperatureUnit unit,
                        const ViewEnvironment& environment)
{
    HistoryExportCard card(investigation, unit, environment);
    // The card is never shown, so the polishing and layout that showing would bring about are
    // requested here before rendering.
    card.setAttribute(Qt::WA_DontShowOnScreen);
    card.ensurePolished();
    card.layout()->activate();
    const QSize size(HistoryExportCard::cardWidth, HistoryExportCard::cardHeight(investigation.series.size()));
    // Twice the pixels with a device pixel ratio of 2: three series give 1040 × 404 pixels, while
    // the card still draws in 520 × 202 units.
    QImage image(size * 2, QImage::Format_RGB32);
    image.setDevicePixelRatio(2);
    // A new QImage holds uninitialised pixels, so the fill has to precede render().
    image.fill(exportBackground(environment.theme));
    // DrawChildren without DrawWindowBackground keeps Qt from painting the palette's window colour
    // over the fill.
    card.render(&image, QPoint(), QRegion(), QWidget::DrawChildren);
    return image;
}

std::optional<QByteArray> exportCardPng(const HistoryInvestigation& investigation, TemperatureUnit unit,
                                        const ViewEnvironment& environment)
{
    const QImage image = renderExportCard(investigation, unit, environment);
    if (image.isNull())
        return std::nullopt;
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    // A failed or empty encoding gives no value, so a caller never receives an empty byte array as
    // a picture.
    if (!image.save(&buffer, "PNG") || bytes.isEmpty())
        return std::nullopt;
    return bytes;
}

} // namespace kestrevane
