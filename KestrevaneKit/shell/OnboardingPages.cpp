/*
 * Builds the pages of the onboarding window: a welcome, the permissions, the AI tools found in the
 * home folder, and a closing page. Constructors lay out the widgets, setEnvironment gives them
 * fonts and colours from the theme, and refresh brings in what can change while a page exists. The
 * permissions and closing pages refresh themselves on AppState signals, while the AI usage page
 * looks again only when its refresh is called. Button presses leave through callbacks given to the
 * constructors, and an empty callback is skipped.
 */
#include "shell/OnboardingPages.h"

#include "core/AppState.h"
#include "core/ColorOpacity.h"
#include "core/Luminance.h"
#include "shell/FocusReturn.h"
#include "shell/OnboardingRules.h"
#include "shell/WindowButtons.h"
#include "shell/WindowLabels.h"
#include "shell/WindowSymbols.h"
#include "shell/WindowTexts.h"
#include "theme/Dot.h"

#include <QHBoxLayout>
#include <QPainter>
#include <QPainterPath>
#include <QTimer>
#include <QVBoxLayout>

namespace kestrevane {

namespace {

// A small indeterminate progress indicator: an arc that turns while shown.
class Spinner : public QWidget {
public:
    // The arc moves 30 degrees every 80 ms, so a full turn takes 12 steps, or 960 ms; the
    // remainder brings 330 + 30 back to 0.
    explicit Spinner(QWidget* parent) : QWidget(parent) {
        setFixedSize(14, 14);
        timer_.setInterval(80);
        QObject::connect(&timer_, &QTimer::timeout, this, [this] {
            angle_ = (angle_ + 30) % 360;
            update();
        });
    }
    void setColor(const QColor& color) {
        color_ = color;
        update();
    }

protected:
    // The timer runs only between show and hide, so a hidden spinner wakes nothing up.
    void showEvent(QShowEvent*) override { timer_.start(); }
    void hideEvent(QHideEvent*) override { timer_.stop(); }
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(QPen(color_, 2, Qt::SolidLine, Qt::RoundCap));
        // QPainter counts angles in sixteenths of a degree, counter-clockwise when positive, so
        // the negated start makes the arc turn clockwise: angle_ 30 starts at -480. The span of
        // 270 degrees leaves a quarter open, without which no turning would show. The inset of 2
        // keeps the pen, which reaches 1 beyond the arc's line, inside the widget.
        painter.drawArc(QRectF(rect()).adjusted(2, 2, -2, -2), -angle_ * 16, 270 * 16);
    }

private:
    QTimer timer_;
    QColor color_;
    int angle_ = 0;
};

// The layout is returned without a parent, and the caller must add it to another layout, which
// then owns it. The labels keep the parent widget they were made with. A null subtitle leaves the
// title alone in the block.
QVBoxLayout* headerBlock(QLabel* title, QLabel* subtitle) {
    auto* block = new QVBoxLayout;
    block->setSpacing(5);
    block->addWidget(title);
    if (subtitle != nullptr) {
        block->addWidget(subtitle);
    }
    return block;
}

QVBoxLayout* permissionText(QLabel* title, QLabel* detail) {
    auto* block = new QVBoxLayout;
    block->setSpacing(1);
    block->addWidget(title);
    block->addWidget(detail);
    return block;
}

// Making the layout with the card as parent installs it there, so this may be called once for each
// card.
QHBoxLayout* cardRow(OnboardingCard* card, int spacing) {
    auto* row = new QHBoxLayout(card);
    row->setContentsMargins(12, 12, 12, 12);
    row->setSpacing(spacing);
    return row;
}

// The container of the two left-aligned pages: at most 440 wide, centred in the step area.
QVBoxLayout* leadingColumn(QWidget* page) {
    // The returned column is installed on the inner holder, not on the page. Callers get the
    // holder back through parentWidget() and make their labels and cards its children.
    auto* outer = new QHBoxLayout(page);
    outer->setContentsMargins(0, 0, 0, 0);
    auto* holder = new QWidget(page);
    holder->setMaximumWidth(440);
    outer->addWidget(holder, 1, Qt::AlignVCenter);
    auto* column = new QVBoxLayout(holder);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(14);
    return column;
}

QVBoxLayout* centredColumn(QWidget* page) {
    auto* column = new QVBoxLayout(page);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(16);
    // This is only the upper half of the centring: the page must add an equal stretch after its
    // last widget, or its content sinks to the bottom.
    column->addStretch(1);
    return column;
}

}  // namespace

// A primary button is filled with the accent, so its text colour is worked out from that fill; the
// theme's text colour is used only on the tile fill.
PillStyle onboardingButtonStyle(const ViewEnvironment& environment, bool compact, bool primary) {
    const Theme& t = environment.theme;
    return PillStyle{environment.fonts.label(compact ? 11.5 : 13, QFont::Medium),
                     primary ? inkForFill(t.accent) : t.text, primary ? t.accent : t.tile,
                     compact ? QMargins(12, 5, 12, 5) : QMargins(16, 7, 16, 7)};
}

// --- welcome

WelcomePage::WelcomePage(QWidget* parent) : OnboardingPage(parent) {
    QVBoxLayout* column = centredColumn(this);
    icon_ = new AppIconView(76, this);
    column->addWidget(padded(icon_, QMargins(0, 0, 0, 8), this), 0, Qt::AlignHCenter);
    title_ = makeWindowLabel(windowtexts::welcomeTitle(), this, Qt::AlignHCenter);
    column->addWidget(title_);
    body_ = makeWindowLabel(windowtexts::welcomeBody(), this, Qt::AlignHCenter, 400);
    column->addWidget(body_, 0, Qt::AlignHCenter);
    column->addStretch(1);
}

// Colours and fonts are all set here and nothing restyles them in between, so the environment is
// not kept.
void WelcomePage::setEnvironment(const ViewEnvironment& environment) {
    const Theme& t = environment.theme;
    icon_->setLook(t.accent, environment.isDark());
    styleWindowLabel(title_, environment.fonts.label(24, QFont::Bold), t.text);
    styleWindowLabel(body_, environment.fonts.label(13), t.sub);
}

// --- card

OnboardingCard::OnboardingCard(QWidget* parent) : QWidget(parent) {}

void OnboardingCard::setFill(const QColor& fill) {
    fill_ = fill;
    update();
}

void OnboardingCard::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath shape;
    // Only the rounded shape is filled, with no outline, so the page behind shows at the corners.
    shape.addRoundedRect(QRectF(rect()), 10, 10);
    painter.fillPath(shape, fill_);
}

// --- permissions

PermissionsPage::PermissionsPage(AppState& state, std::function<void()> onGrantCalendar, QWidget* parent)
    : OnboardingPage(parent), state_(state) {
    QVBoxLayout* column = leadingColumn(this);
    QWidget* holder = column->parentWidget();
    title_ = makeWindowLabel(windowtexts::permissionsTitle(), holder);
    subtitle_ = makeWindowLabel(windowtexts::permissionsSubtitle(), holder);
    column->addLayout(headerBlock(title_, subtitle_));

    calendarCard_ = new OnboardingCard(holder);
    QHBoxLayout* calendarRow = cardRow(calendarCard_, 12);
    calendarSymbol_ = new SymbolView(WindowSymbol::calendar, 15, QSize(22, 22), calendarCard_);
    calendarRow->addWidget(calendarSymbol_);
    calendarTitle_ = makeWindowLabel(windowtexts::calendar(), calendarCard_);
    calendarDetail_ = makeWindowLabel(windowtexts::calendarDetail(), calendarCard_);
    // The text block alone has a stretch, so it takes the spare width and keeps the spinner and
    // button at the right edge.
    calendarRow->addLayout(permissionText(calendarTitle_, calendarDetail_), 1);
    auto* control = new QHBoxLayout;
    control->setSpacing(6);
    spinner_ = new Spinner(calendarCard_);
    control->addWidget(spinner_);
    grant_ = new PillButton(windowtexts::grant(), calendarCard_);
    // Until the calendar source exists the state's request does nothing; the calendar service
    // installs the real request (a folder chooser) in AppState.requestCalendarAccess.
    connect(grant_, &QAbstractButton::clicked, this, [this, onGrantCalendar = std::move(onGrantCalendar)] {
        // Set before the request because the busy signal can run refresh inside the call. If the
        // request starts and ends there, refresh has already used and cleared the flag, and the
        // last line keeps it cleared. If it is still running, busy is true and the flag waits for
        // the refresh that sees it end.
        returnFocus_ = true;
        if (onGrantCalendar) {
            onGrantCalendar();
        }
        // A request that started nothing (no calendar source) leaves nothing to come back from.
        returnFocus_ = returnFocus_ && state_.calendarAccessIsBusy();
    });
    control->addWidget(grant_);
    calendarRow->addLayout(control);
    column->addWidget(calendarCard_);

    message_ = makeWindowLabel(QString(), holder);
    column->addWidget(message_);

    playingCard_ = new OnboardingCard(holder);
    QHBoxLayout* playingRow = cardRow(playingCard_, 12);
    playingSymbol_ = new SymbolView(WindowSymbol::musicNote, 15, QSize(22, 22), playingCard_);
    playingRow->addWidget(playingSymbol_);
    playingTitle_ = makeWindowLabel(windowtexts::nowPlaying(), playingCard_);
    playingDetail_ = makeWindowLabel(windowtexts::nowPlayingDetail(), playingCard_);
    playingRow->addLayout(permissionText(playingTitle_, playingDetail_), 1);
    playingNote_ = makeWindowLabel(windowtexts::nowPlayingNote(), playingCard_);
    // Without wrapping the note asks for its full width on one line, and the title and detail
    // beside it give way instead.
    playingNote_->setWordWrap(false);
    playingRow->addWidget(playingNote_, 0, Qt::AlignVCenter);
    column->addWidget(playingCard_);

    connect(&state_, &AppState::calendarAccessIsBusyChanged, this, &PermissionsPage::refresh);
    connect(&state_, &AppState::calendarAccessMessageChanged, this, &PermissionsPage::refresh);
    // The signals report only later changes, so the first state, which may already be busy, has to
    // be read here.
    refresh();
}

void PermissionsPage::setEnvironment(const ViewEnvironment& environment) {
    environment_ = environment;
    const Theme& t = environment.theme;
    const Fonts& f = environment.fonts;
    styleWindowLabel(title_, f.label(19, QFont::DemiBold), t.text);
    styleWindowLabel(subtitle_, f.label(12), t.sub);
    for (OnboardingCard* card : {calendarCard_, playingCard_}) {
        card->setFill(t.tile);
    }
    for (SymbolView* symbol : {calendarSymbol_, playingSymbol_}) {
        symbol->setColor(t.accent);
    }
    for (QLabel* label : {calendarTitle_, playingTitle_}) {
        styleWindowLabel(label, f.label(13, QFont::Medium), t.text);
    }
    for (QLabel* label : {calendarDetail_, playingDetail_, message_, playingNote_}) {
        styleWindowLabel(label, f.label(11), t.sub);
    }
    // The member has a wider type because Spinner is local to this source; the constructor puts
    // nothing else in it, so the cast holds.
    static_cast<Spinner*>(spinner_)->setColor(t.sub);
    grant_->setStyle(onboardingButtonStyle(environment, true, false));
}

void PermissionsPage::refresh() {
    const bool busy = state_.calendarAccessIsBusy();
    spinner_->setVisible(busy);
    grant_->setText(busy ? windowtexts::requesting() : windowtexts::grant());
    // Disabling a button that has the keyboard focus makes Qt move the focus away, which is why it
    // has to be handed back below. Enabling comes before that step because a disabled button
    // cannot take focus.
    grant_->setEnabled(!busy);
    grant_->updateGeometry();
    // Acts only on the change from busy to idle, and only when the request came from a click on
    // Grant. A request begun elsewhere ends without pulling the keyboard here.
    if (wasBusy_ && !busy && returnFocus_) {
        // The folder chooser is gone and Grant takes the keyboard again, in a window made the
        // active one, so the focus is one a screen reader sees too.
        returnFocus_ = false;
        returnKeyboardTo(grant_);
    }
    wasBusy_ = busy;
    const std::optional<QString>& message = state_.calendarAccessMessage();
    message_->setText(message.value_or(QString()));
    // Without a message the label is hidden, not just emptied, so the layout gives it no row or
    // spacing between the cards.
    message_->setVisible(message.has_value());
}

// --- AI usage

AIUsagePage::AIUsagePage(QWidget* parent) : OnboardingPage(parent) {
    QVBoxLayout* column = leadingColumn(this);
    QWidget* holder = column->parentWidget();
    title_ = makeWindowLabel(windowtexts::aiUsageTitle(), holder);
    column->addLayout(headerBlock(title_, nullptr));
    // Titles and folders are paired by index with the rows, so a new tool needs an entry at the
    // same place in both arrays and a row to hold it.
    const QString titles[2] = {windowtexts::claudeCode(), windowtexts::codex()};
    const QString folders[2] = {QStringLiteral(".claude"), QStringLiteral(".codex")};
    for (int i = 0; i < 2; ++i) {
        Row& row = rows_[i];
        row.folder = folders[i];
        row.card = new OnboardingCard(holder);
        QHBoxLayout* line = cardRow(row.card, 10);
        // The dot starts with an invalid colour; the refresh at the end of the constructor reaches
        // style, which gives it a real one.
        row.dot = new Dot(QColor(), 8, row.card);
        line->addWidget(row.dot);
        row.title = makeWindowLabel(titles[i], row.card);
        row.title->setWordWrap(false);
        line->addWidget(row.title);
        line->addStretch(1);
        row.detail = makeWindowLabel(QString(), row.card);
        row.detail->setWordWrap(false);
        line->addWidget(row.detail);
        column->addWidget(row.card);
    }
    footnote_ = makeWindowLabel(windowtexts::aiUsageFootnote(), holder);
    column->addWidget(footnote_);
    refresh();
}

// The dot's colour depends on both the theme and the detection, so setEnvironment and refresh both
// come through here. It reads the stored environment_ and row.detected, which must be up to date
// before the call.
void AIUsagePage::style(Row& row) {
    const Theme& t = environment_.theme;
    row.card->setFill(t.tile);
    row.dot->setColor(row.detected ? t.good : withOpacity(t.sub, 0.4));
    styleWindowLabel(row.title, environment_.fonts.label(13, QFont::Medium), t.text);
    styleWindowLabel(row.detail, environment_.fonts.label(11), t.sub);
}

void AIUsagePage::setEnvironment(const ViewEnvironment& environment) {
    environment_ = environment;
    styleWindowLabel(title_, environment.fonts.label(19, QFont::DemiBold), environment.theme.text);
    styleWindowLabel(footnote_, environment.fonts.label(12), environment.theme.sub);
    // A theme change reuses the last detection result and does not look in the home folder again.
    for (Row& row : rows_) {
        style(row);
    }
}

void AIUsagePage::refresh() {
    for (Row& row : rows_) {
        row.detected = onboarding::homeEntryExists(row.folder);
        // A folder that is found is shown as a home path: .claude becomes ~/.claude in the text.
        row.detail->setText(row.detected ? windowtexts::detectedReading(QStringLiteral("~/") + row.folder)
                                         : windowtexts::notDetectedYet());
        style(row);
    }
}

// --- all set

AllSetPage::AllSetPage(AppState& state, std::function<void()> onOpenSettings, QWidget* parent)
    : OnboardingPage(parent), state_(state) {
    QVBoxLayout* column = centredColumn(this);
    check_ = new SymbolView(WindowSymbol::checkmarkCircleFill, 54, QSize(60, 60), this);
    column->addWidget(check_, 0, Qt::AlignHCenter);
    title_ = makeWindowLabel(windowtexts::allSetTitle(), this, Qt::AlignHCenter);
    column->addWidget(title_);
    body_ = makeWindowLabel(windowtexts::allSetBody(), this, Qt::AlignHCenter, 400);
    column->addWidget(body_, 0, Qt::AlignHCenter);
    hint_ = makeWindowLabel(windowtexts::narrowScreenHint(), this, Qt::AlignHCenter, 400);
    column->addWidget(hint_, 0, Qt::AlignHCenter);
    openSettings_ = new PillButton(windowtexts::openSettings(), this);
    connect(openSettings_, &QAbstractButton::clicked, this, [onOpenSettings = std::move(onOpenSettings)] {
        if (onOpenSettings) {
            onOpenSettings();
        }
    });
    column->addWidget(openSettings_, 0, Qt::AlignHCenter);
    column->addStretch(1);
    // The hint depends on AppState's hidden value, so it can appear or go while the page is open.
    connect(&state_, &AppState::hiddenChanged, this, &AllSetPage::refresh);
    refresh();
}

void AllSetPage::setEnvironment(const ViewEnvironment& environment) {
    const Theme& t = environment.theme;
    check_->setColor(t.good);
    styleWindowLabel(title_, environment.fonts.label(22, QFont::Bold), t.text);
    styleWindowLabel(body_, environment.fonts.label(13), t.sub);
    styleWindowLabel(hint_, environment.fonts.label(11.5), t.sub);
    openSettings_->setStyle(onboardingButtonStyle(environment, true, false));
}

// A hidden hint takes no space, so the two stretches centre the remaining content again.
void AllSetPage::refresh() { hint_->setVisible(onboarding::showsNarrowScreenHint(state_.hidden())); }

}  // namespace kestrevane
