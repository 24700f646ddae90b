/*
 * Draws a card that tells the user what the helper connection needs next and, where an address is
 * known, offers the download. The free functions decide the wording and whether a button appears;
 * the constructor builds the rows from their answers, so the helper state is fixed for the card's
 * lifetime. A click runs the caller's `open` with a copy of the address. The card paints its own
 * background and outline, reading the theme from AppState on each paint.
 */
#include "settings/HelperSetupCard.h"

#include "core/AppState.h"
#include "core/Luminance.h"
#include "settings/AdvancedMonitoringSettings.h"
#include "settings/SettingsSharedViews.h"
#include "settings/SettingsTexts.h"
#include "theme/Fonts.h"
#include "theme/GlyphPainter.h"

#include <QAbstractButton>
#include <QFontMetricsF>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QVBoxLayout>

#include <cmath>

namespace kestrevane {

namespace texts = settingstexts;
using settings::faded;
using settings::makeLabel;
using settings::styleLabel;

namespace {

// "puzzlepiece.extension": a square piece with a knob on its top and right sides.
class PuzzleGlyph : public QWidget {
public:
    // The widget is fixed at 15 by 15 because paintEvent uses absolute coordinates: the body ends
    // at (11, 14) and the right knob reaches x = 14. Another size needs new coordinates.
    PuzzleGlyph(const QColor& color, QWidget* parent) : QWidget(parent), color_(color) { setFixedSize(15, 15); }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        QPainterPath piece;
        piece.addRoundedRect(QRectF(1, 4, 10, 10), 2, 2);
        piece.addEllipse(QRectF(4, 0.5, 4, 4));
        piece.addEllipse(QRectF(10, 7, 4, 4));
        painter.fillPath(piece.simplified(), color_);
    }

private:
    QColor color_;
};

// Paints its own fill and label and leaves clicks to QAbstractButton. The font is kept in a member
// that both the size and the painting use, so the two must change together.
class DownloadButton : public QAbstractButton {
public:
    DownloadButton(const QFont& font, const QColor& fill, const QColor& ink, QWidget* parent)
        : QAbstractButton(parent), font_(font), fill_(fill), ink_(ink) {
        setText(texts::getHelper());
        setAccessibleName(texts::getHelper());
        setAccessibleDescription(texts::getHelperHint());
        setToolTip(texts::getHelperTip());
        setCursor(Qt::PointingHandCursor);
        // Measured after setText, since text() is read here. The centred label gets 14 pixels on
        // each side and 6 above and below; rounding up keeps it whole, so an advance of 80.3 gives
        // a width of 109.
        const QFontMetricsF metrics(font_);
        setFixedSize(static_cast<int>(std::ceil(metrics.horizontalAdvance(text()) + 28)),
                     static_cast<int>(std::ceil(metrics.height() + 12)));
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        QPainterPath shape;
        shape.addRoundedRect(QRectF(rect()), 7, 7);
        painter.fillPath(shape, fill_);
        painter.setFont(font_);
        painter.setPen(ink_);
        painter.drawText(QRectF(rect()), Qt::AlignCenter, text());
    }

private:
    QFont font_;
    QColor fill_;
    QColor ink_;
};

} // namespace

bool helperSetupConnecting(HelperConnectionState state) {
    return state == HelperConnectionState::checking || state == HelperConnectionState::reconnecting;
}

HelperSetupTexts helperSetupTexts(HelperConnectionState state) {
    if (helperSetupConnecting(state)) {
        return {texts::setupConnecting(), texts::setupConnectingBody()};
    }
    if (state == HelperConnectionState::incompatible) {
        return {texts::setupUpdate(), texts::setupUpdateBody()};
    }
    // Every remaining state lands here, builtIn and connected too, so the host decides whether the
    // card is shown at all.
    return {texts::setupOneMoreStep(), texts::setupBody()};
}

// An incompatible helper gets the button as well, since its text asks for an update. A true result
// also guarantees that the address may be dereferenced.
bool helperSetupShowsButton(HelperConnectionState state, const std::optional<QUrl>& downloadAddress) {
    return !helperSetupConnecting(state) && downloadAddress.has_value();
}

HelperSetupCard::HelperSetupCard(AppState& state, HelperConnectionState helperState,
                                 std::optional<QUrl> downloadAddress, std::function<void(const QUrl&)> open,
                                 QWidget* parent)
    : QWidget(parent), state_(state) {
    const Theme theme = state.theme();
    const Fonts fonts{state.skin()};
    const HelperSetupTexts words = helperSetupTexts(helperState);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(14, 14, 14, 14);
    column->setSpacing(8);
    auto* header = new QHBoxLayout;
    header->setSpacing(7);
    if (helperSetupConnecting(helperState)) {
        auto* spinner = new SmallSpinner(this);
        spinner->setColor(theme.sub);
        header->addWidget(spinner);
    } else {
        header->addWidget(new PuzzleGlyph(theme.accent, this));
    }
    title_ = makeLabel(words.title, this);
    styleLabel(title_, fonts.label(12.5, QFont::DemiBold), theme.text);
    header->addWidget(title_, 1);
    column->addLayout(header);
    body_ = makeLabel(words.body, this, true);
    styleLabel(body_, fonts.label(11), theme.sub);
    column->addWidget(body_);
    if (helperSetupShowsButton(helperState, downloadAddress)) {
        // Light accents take the theme's dark-or-light choice from inkOnAccent; a luminance of
        // exactly 0.45 or less takes white.
        const QColor ink = relativeLuminance(theme.accent) > 0.45 ? Theme::inkOnAccent() : QColor(Qt::white);
        auto* button = new DownloadButton(fonts.label(11.5, QFont::DemiBold), theme.accent, ink, this);
        // The lambda owns both the callback and the address, because the constructor's parameters
        // are gone by the time of a click. An empty callback makes the click do nothing.
        connect(button, &QAbstractButton::clicked, this, [open = std::move(open), url = *downloadAddress] {
            if (open) {
                open(url);
            }
        });
        column->addWidget(button, 0, Qt::AlignLeft);
        // Set only in this branch; otherwise button() returns null and callers must check it.
        button_ = button;
    }
}

void HelperSetupCard::paintEvent(QPaintEvent*) {
    const Theme theme = state_.theme();
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath shape;
    shape.addRoundedRect(QRectF(rect()), 10, 10);
    painter.fillPath(shape, theme.tile);
    // Half a pixel of inset puts the one-pixel line wholly inside the edge, and the radius shrinks
    // by the same half, from 10 to 9.5.
    painter.setPen(QPen(faded(theme.accent, 0.45), 1));
    painter.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 9.5, 9.5);
}

}  // namespace kestrevane
