/*
 * Paints the playback position in one of two layouts chosen by isLive(): a badge with optional
 * elapsed time, or a seek bar above a row of two times. show() stores the snapshot and the
 * environment, then derives the accessible name and a fixed height from them. paintEvent() later
 * redraws from those stored copies alone. preferredHeight() and paintEvent() work out the same
 * layout separately, so a change of font, padding or spacing has to be made in both.
 */
#include "nowplaying/NowPlayingProgress.h"

#include "nowplaying/NowPlayingPanelRules.h"
#include "nowplaying/NowPlayingTexts.h"
#include "nowplaying/SeekBar.h"
#include "theme/TextDrawing.h"

#include <QFontMetricsF>
#include <QPainter>

namespace kestrevane {

namespace {

// Comes to 14, and with the spacing below it the row of times starts at y = 19.
constexpr double barHeight = 5 + 2 * 4.5;
constexpr double rowSpacing = 5;

} // namespace

NowPlayingProgress::NowPlayingProgress(QWidget* parent) : QWidget(parent) {
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
}

// Hides QWidget::show() for callers holding this type. The members are stored first because
// preferredHeight() reads them, and the height can change when a live stream follows an ordinary
// track.
void NowPlayingProgress::show(const NowPlayingSnapshot& snapshot, const ViewEnvironment& environment) {
    snapshot_ = snapshot;
    environment_ = environment;
    setAccessibleName(nowplayingpanel::progressAccessibleText(snapshot));
    setFixedHeight(preferredHeight());
    update();
}

int NowPlayingProgress::preferredHeight() const {
    const double figure = QFontMetricsF(environment_.fonts.figure(9.5, QFont::Medium)).height();
    if (nowplayingpanel::isLive(snapshot_)) {
        // The 3 is the badge's vertical padding and matches paintEvent(). Letter spacing is left
        // out here because it widens text without making it taller.
        const double badge = QFontMetricsF(environment_.fonts.label(8.5, QFont::Bold)).height() + 3;
        // The figure's height counts even while no time is shown, so the row keeps its height once
        // the position rises above 0.
        return ceilInt(std::max(badge, figure));
    }
    return ceilInt(barHeight + rowSpacing + figure);
}

QSize NowPlayingProgress::sizeHint() const { return {200, preferredHeight()}; }

void NowPlayingProgress::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const Theme& theme = environment_.theme;
    const QFont figure = environment_.fonts.figure(9.5, QFont::Medium);
    const QFontMetricsF figureMetrics(figure);
    const double w = width();
    if (nowplayingpanel::isLive(snapshot_)) {
        const QFont badgeFont = withLetterSpacing(environment_.fonts.label(8.5, QFont::Bold), 0.6);
        const QFontMetricsF badgeMetrics(badgeFont);
        const QString live = QString::fromUtf8(nowplayingtexts::live);
        // Centred vertically: in a row 20 high with text 11 high, the badge is 14 high and starts
        // at y = 3. The extra 10 of width leaves 5 on either side of the text.
        const QRectF badge(0, (height() - badgeMetrics.height() - 3) / 2,
                           badgeMetrics.horizontalAdvance(live) + 10, badgeMetrics.height() + 3);
        QColor soft = theme.accent;
        // Scales the accent's own alpha instead of replacing it, so an accent at 0.5 gives 0.09.
        soft.setAlphaF(static_cast<float>(soft.alphaF() * 0.18));
        painter.setPen(Qt::NoPen);
        painter.setBrush(soft);
        painter.drawRoundedRect(badge, badge.height() / 2, badge.height() / 2);
        painter.setFont(badgeFont);
        painter.setPen(theme.accent);
        painter.drawText(badge, Qt::AlignCenter, live);
        if (snapshot_.positionSec > 0) {
            painter.setFont(figure);
            painter.setPen(theme.sub);
            painter.drawText(QRectF(badge.right() + 6, 0, w - badge.right() - 6, height()),
                             Qt::AlignLeft | Qt::AlignVCenter, nowplayingpanel::timeText(snapshot_.positionSec));
        }
        return;
    }
    SeekBarLook look;
    look.track = theme.hair;
    look.fill = theme.accent;
    paintSeekBar(painter, QRectF(0, 0, w, barHeight), nowplayingpanel::progressFraction(snapshot_), look);
    painter.setFont(figure);
    painter.setPen(theme.sub);
    // Both times share this rectangle, one aligned to each edge. At 75 of 200 seconds the left
    // reads 1:15 and the right 2:05 behind a minus sign.
    const QRectF times(0, barHeight + rowSpacing, w, figureMetrics.height());
    painter.drawText(times, Qt::AlignLeft | Qt::AlignVCenter, nowplayingpanel::timeText(snapshot_.positionSec));
    painter.drawText(times, Qt::AlignRight | Qt::AlignVCenter,
                     QChar(0x2212) + nowplayingpanel::timeText(nowplayingpanel::remainingSeconds(snapshot_)));
}

} // namespace kestrevane
