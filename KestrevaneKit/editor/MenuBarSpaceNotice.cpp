/*
 * Builds the notice's content once in the constructor and leaves its fonts and colours to restyle,
 * which runs at the end of construction and again on each connected appearance signal. Buttons and
 * keys both end in the two callbacks passed in, and the notice does not close itself.
 * contentHeight tells the owner how tall the window must be for the texts at the fixed width.
 */
#include "editor/MenuBarSpaceNotice.h"

#include "core/AppState.h"
#include "core/Luminance.h"
#include "editor/EditorTexts.h"
#include "theme/Chrome.h"
#include "theme/Fonts.h"
#include "theme/GlyphPainter.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QVBoxLayout>

#include <algorithm>

namespace kestrevane {
namespace {

// The application's mark fitted into 44 x 44; decorative, so hidden from assistive technology.
class NoticeMark : public QWidget {
public:
    NoticeMark(AppState& state, QWidget* parent) : QWidget(parent), state_(state) {
        setFixedSize(44, 44);
        setAccessibleName(QString());
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        const Theme theme = state_.theme();
        // The mark is drawn at its own 19 px size (15 px tile plus glow) and scaled to fit.
        constexpr qreal markSize = 19;
        // Scales the painter rather than the glyph's rectangle: 44 / 19 is about 2.32, so the
        // drawing below keeps its 19-unit coordinates and still fills the widget.
        painter.scale(width() / markSize, height() / markSize);
        paintAppGlyph(painter, QRectF(0, 0, markSize, markSize), theme.accent, !theme.isLight());
    }

private:
    AppState& state_;
};

QLabel* paragraph(const char* text, QWidget* parent) {
    // Wrapping labels take the height their text needs at the notice's width, no more.
    auto* label = new QLabel(QString::fromUtf8(text), parent);
    label->setWordWrap(true);
    // Stops QLabel from detecting rich text, so characters that look like markup are shown as
    // written.
    label->setTextFormat(Qt::PlainText);
    label->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    return label;
}

void colour(QWidget* widget, const QColor& text) {
    QPalette palette = widget->palette();
    palette.setColor(QPalette::WindowText, text);
    widget->setPalette(palette);
}

// Alpha is written on the 0 to 255 scale, like the other channels: an opacity of 0.45 becomes
// about 115.
QString noticeCssColour(const QColor& colour) {
    return QStringLiteral("rgba(%1, %2, %3, %4)").arg(colour.red()).arg(colour.green()).arg(colour.blue()).arg(colour.alpha());
}

// The rounded buttons of the application's own windows: the default one filled with the accent,
// the other with the tile colour; a ring of the text colour around the one with the focus.
void styleNoticePill(QPushButton* button, const QFont& font, const QColor& fill, const QColor& text, const QColor& ring) {
    button->setFont(font);
    button->setCursor(Qt::PointingHandCursor);
    // The resting border is transparent but still 1 px wide, so gaining focus only recolours it
    // and neither the button's size nor its text shifts. The pressed fill is the same colour with
    // its brightness divided by 1.15.
    button->setStyleSheet(QStringLiteral("QPushButton { background: %1; color: %2; border: 1px solid transparent;"
                                         " border-radius: 7px; padding: 5px 14px; }"
                                         " QPushButton:pressed { background: %3; }"
                                         " QPushButton:focus { border: 1px solid %4; }")
                              .arg(noticeCssColour(fill), noticeCssColour(text), noticeCssColour(fill.darker(115)),
                                   noticeCssColour(ring)));
}

}  // namespace

// The state is kept by reference and must outlive the notice. Both callbacks are called without a
// check for an empty function, so pass callable ones.
MenuBarSpaceNotice::MenuBarSpaceNotice(AppState& state, std::function<void()> onOpenSettings,
                                       std::function<void()> onClose, QWidget* parent)
    : QWidget(parent), state_(state), onOpenSettings_(std::move(onOpenSettings)), onClose_(std::move(onClose)) {
    setFixedWidth(width);
    setAutoFillBackground(true);

    auto* root = new QVBoxLayout(this);
    root->setContentsMargins(22, 22, 22, 22);
    root->setSpacing(14);

    auto* header = new QHBoxLayout;
    header->setSpacing(12);
    mark_ = new NoticeMark(state_, this);
    header->addWidget(mark_, 0, Qt::AlignVCenter);
    title_ = paragraph(editortexts::noticeTitle, this);
    title_->setAccessibleDescription(QStringLiteral("heading"));
    header->addWidget(title_, 1, Qt::AlignVCenter);
    root->addLayout(header);

    explanation_ = paragraph(editortexts::noticeExplanation, this);
    root->addWidget(explanation_);
    hint_ = paragraph(editortexts::noticeReopenHint, this);
    root->addWidget(hint_);

    // Takes up the spare height when the window is taller than the texts need, which keeps the
    // buttons at the bottom edge.
    root->addStretch(1);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    notNow_ = new QPushButton(QString::fromUtf8(editortexts::noticeNotNow), this);
    settings_ = new QPushButton(QString::fromUtf8(editortexts::noticeOpenSettings), this);
    settings_->setDefault(true);
    settings_->setAutoDefault(true);
    buttons->addWidget(notNow_);
    buttons->addWidget(settings_);
    root->addLayout(buttons);

    connect(notNow_, &QPushButton::clicked, this, [this] { onClose_(); });
    connect(settings_, &QPushButton::clicked, this, [this] { onOpenSettings_(); });
    // The list works because the signals share one pointer type; a signal with other parameters
    // needs its own connect. restyle takes no arguments and reads everything afresh from the
    // state.
    for (auto signal : {&AppState::appearanceChanged, &AppState::systemAppearanceChanged, &AppState::skinChanged,
                        &AppState::accentChanged, &AppState::increaseContrastChanged}) {
        connect(&state_, signal, this, &MenuBarSpaceNotice::restyle);
    }
    // Must stay after the creation of the mark, labels and buttons, since restyle dereferences
    // them all.
    restyle();
}

// Polishing first lets fonts and style sheets settle before measuring. Wrapped labels need more
// height at a narrow width, so the height for the fixed width is weighed against the plain minimum
// and the larger wins. A need of 190 still gives 220, while 260 gives 260.
int MenuBarSpaceNotice::contentHeight() const {
    const_cast<MenuBarSpaceNotice*>(this)->ensurePolished();
    const int needed = std::max(layout()->totalMinimumSize().height(),
                                layout()->hasHeightForWidth() ? layout()->totalHeightForWidth(width) : 0);
    return std::max(minimumHeight, needed);
}

// Sees the keys that the focused child did not consume. The handled ones return without the base
// call, so the event stays accepted and does not travel on to a parent; other keys take the
// default path.
void MenuBarSpaceNotice::keyPressEvent(QKeyEvent* event) {
    switch (event->key()) {
    case Qt::Key_Escape:
        onClose_();
        return;
    case Qt::Key_Return:
    case Qt::Key_Enter:
        onOpenSettings_();
        return;
    default:
        QWidget::keyPressEvent(event);
    }
}

void MenuBarSpaceNotice::restyle() {
    const Theme theme = state_.theme();
    const Fonts fonts{state_.skin()};
    QPalette palette = this->palette();
    // The Window role is what autoFillBackground, switched on in the constructor, paints behind
    // the content.
    palette.setColor(QPalette::Window, chromeBackground(theme));
    setPalette(palette);
    title_->setFont(fonts.label(15, QFont::DemiBold));
    colour(title_, theme.text);
    explanation_->setFont(fonts.label(12));
    colour(explanation_, theme.sub);
    hint_->setFont(fonts.label(11.5));
    colour(hint_, theme.sub);
    QColor ring = theme.text;
    ring.setAlphaF(0.45F);
    styleNoticePill(notNow_, fonts.label(12, QFont::Medium), theme.tile, theme.text, ring);
    styleNoticePill(settings_, fonts.label(12, QFont::Medium), theme.accent, inkForFill(theme.accent), ring);
    // The mark reads the theme while painting, so a repaint is enough to recolour it.
    mark_->update();
}

}  // namespace kestrevane
