/*
 * Lays out and paints a column of text whose content depends on the snapshot: title, artist and
 * album with a track, title and reason when unavailable, and the title alone otherwise. show()
 * stores the data, builds the spoken name and asks the layout to measure again. heightForWidth()
 * and paintEvent() branch the same way and must use the same fonts, spacing and line limit, or
 * text is cut off or space is left over.
 */
#include "nowplaying/NowPlayingTrackText.h"

#include "core/ColorOpacity.h"
#include "nowplaying/NowPlayingPanelRules.h"
#include "theme/TextDrawing.h"

#include <QFontMetricsF>
#include <QPainter>

namespace kestrevane {

namespace {

constexpr double topInset = 1;
constexpr double spacing = 2;
constexpr int reasonLines = 4;

} // namespace

NowPlayingTrackText::NowPlayingTrackText(QWidget* parent) : QWidget(parent) {
    QSizePolicy policy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
}

void NowPlayingTrackText::show(const NowPlayingSnapshot& snapshot, const ViewEnvironment& environment) {
    snapshot_ = snapshot;
    environment_ = environment;
    QStringList spoken{nowplayingpanel::titleText(snapshot)};
    if (snapshot.hasTrack) {
        spoken << snapshot.artist << snapshot.album;
    } else if (!snapshot.available) {
        spoken << nowplayingpanel::unavailableText(snapshot);
    }
    // An empty string equals a null one in Qt, so this drops both. Without it a track lacking an
    // artist would be read with two commas in a row.
    spoken.removeAll(QString());
    setAccessibleName(spoken.join(QStringLiteral(", ")));
    // The height depends on the content, and without this call the layout would keep the one
    // measured for the previous snapshot.
    updateGeometry();
    update();
}

// Only the wrapped reason depends on the width, since the other lines are elided. With line
// heights of 16, 14 and 13 a track needs 1 + 16 + 2 + 14 + 2 + 13 = 48. An empty artist or album
// still takes its line.
int NowPlayingTrackText::heightForWidth(int width) const {
    const Fonts& fonts = environment_.fonts;
    double height = topInset + QFontMetricsF(fonts.label(13, QFont::DemiBold)).height();
    if (snapshot_.hasTrack) {
        height += spacing + QFontMetricsF(fonts.label(11.5)).height();
        height += spacing + QFontMetricsF(fonts.label(10.5)).height();
    } else if (!snapshot_.available) {
        height += spacing + wrappedHeight(fonts.label(11.5), nowplayingpanel::unavailableText(snapshot_), width,
                                          reasonLines);
    }
    return ceilInt(height);
}

QSize NowPlayingTrackText::sizeHint() const { return {200, heightForWidth(200)}; }

void NowPlayingTrackText::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::TextAntialiasing);
    const Fonts& fonts = environment_.fonts;
    const Theme& theme = environment_.theme;
    const double w = width();
    double y = topInset;
    // Draws one elided line at y and moves y below it, so the order of the calls is the order on
    // screen. The spacing added after the last line is not part of the measured height.
    const auto line = [&](const QString& text, const QFont& font, const QColor& color) {
        const QFontMetricsF metrics(font);
        painter.setFont(font);
        painter.setPen(color);
        painter.drawText(QRectF(0, y, w, metrics.height()), Qt::AlignLeft | Qt::AlignVCenter,
                         metrics.elidedText(text, Qt::ElideRight, w));
        y += metrics.height() + spacing;
    };
    line(nowplayingpanel::titleText(snapshot_), fonts.label(13, QFont::DemiBold), theme.text);
    if (snapshot_.hasTrack) {
        line(snapshot_.artist, fonts.label(11.5), theme.sub);
        line(snapshot_.album, fonts.label(10.5), withOpacity(theme.sub, 0.45 / 0.62));
    } else if (!snapshot_.available) {
        const QFont font = fonts.label(11.5);
        painter.setPen(theme.sub);
        // The reason gets whatever height remains below the title, in the same font and with the
        // same line limit that heightForWidth() measured.
        drawWrapped(painter, QRectF(0, y, w, height() - y), nowplayingpanel::unavailableText(snapshot_), font,
                    reasonLines);
    }
}

} // namespace kestrevane
