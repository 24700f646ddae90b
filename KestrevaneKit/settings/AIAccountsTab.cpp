/*
 * Builds the settings page that shows a card for each of the two readers and lets the user edit
 * their budgets and poll intervals. Data comes in through signals: a change in the store, an
 * access error or the preferences runs the card's refresh, which reads everything again and fills
 * the widgets. Edits go the other way, from the budget field or the segmented control into
 * AppState's preferences. Colours and fonts come in through setEnvironment; a card's restyle
 * applies them and ends in refresh, because the dot's colour depends on both the theme and the
 * status.
 */
#include "settings/AIAccountsTab.h"

#include "core/AppState.h"
#include "core/MetricStore.h"
#include "settings/SettingsRules.h"
#include "settings/SettingsSharedViews.h"
#include "settings/SettingsTexts.h"
#include "theme/Chip.h"
#include "theme/Dot.h"
#include "theme/GlyphPainter.h"
#include "theme/AccessibleNaming.h"
#include "theme/SegmentedControl.h"

#include <QFocusEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QVBoxLayout>

namespace kestrevane {

namespace texts = settingstexts;
using settings::makeLabel;
using settings::styleLabel;

namespace {

// The reader's glyph, 16 × 16, in the text colour.
class ReaderGlyph : public QWidget {
public:
    // The flag picks the painter for the widget's whole life. The colour stays invalid until
    // setColor, which the card's restyle calls before the card's constructor returns.
    ReaderGlyph(bool claude, QWidget* parent) : QWidget(parent), claude_(claude) {
        setFixedSize(16, 16);
        setAccessibleName(QString());
    }
    void setColor(const QColor& color) {
        color_ = color;
        update();
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        if (claude_) {
            paintClaudeGlyph(painter, QRectF(rect()), color_);
        } else {
            paintCodexGlyph(painter, QRectF(rect()), color_);
        }
    }

private:
    bool claude_;
    QColor color_;
};

} // namespace

// --- BudgetField

BudgetField::BudgetField(const QString& accessibleLabel, const ViewEnvironment& environment, QWidget* parent)
    : SettingsCard(6, parent), environment_(environment) {
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(8, 4, 8, 4);
    row->setSpacing(3);
    prefix_ = makeLabel(texts::dollar(), this);
    prefix_->setAccessibleName(QString());
    field_ = new QLineEdit(this);
    field_->setFrame(false);
    field_->setFixedWidth(52);
    field_->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    field_->setPlaceholderText(texts::budgetPlaceholder());
    field_->setAccessibleName(accessibleLabel);
    // Return and leaving the field both end the edit.
    connect(field_, &QLineEdit::editingFinished, this, &BudgetField::commit);
    row->addWidget(prefix_);
    row->addWidget(field_);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    // Comes last, because setEnvironment writes to prefix_ and field_, which must exist by then.
    // The field has no text, and so shows its placeholder, until the first showValue.
    setEnvironment(environment);
}

void BudgetField::setEnvironment(const ViewEnvironment& environment) {
    environment_ = environment;
    styleLabel(prefix_, environment.fonts.figure(11.5), environment.theme.sub);
    field_->setFont(environment.fonts.figure(11.5, QFont::Medium));
    QPalette palette = field_->palette();
    // The edit paints no background of its own, so the card's fill, set below, shows through.
    palette.setColor(QPalette::Base, Qt::transparent);
    palette.setColor(QPalette::Text, environment.theme.text);
    palette.setColor(QPalette::PlaceholderText, environment.theme.sub);
    field_->setPalette(palette);
    setFill(environment.theme.tile);
}

// QWidget::setLocale is not virtual, so this version runs only when called on a BudgetField. It
// formats the last value again, because an unfocused field still holds text in the old locale's
// format.
void BudgetField::setLocale(const QLocale& locale) {
    QWidget::setLocale(locale);
    showValue(shown_);
}

void BudgetField::showValue(double value) {
    // Recorded even while the user is typing, so that a failed commit falls back to the newest
    // value and not to the one the edit began with. Example: 50 is shown, the user starts typing
    // and 80 arrives; a text that doesn't parse is then replaced by 80.
    shown_ = value;
    if (!field_->hasFocus()) {
        field_->setText(formatBudget(value, locale()));
    }
}

void BudgetField::commit() {
    const std::optional<double> parsed = parseBudget(field_->text(), locale());
    if (parsed) {
        // Set before the signal goes out, because a listener may call showValue while it runs;
        // whatever shown_ holds afterwards is what the last line displays.
        shown_ = *parsed;
        emit committed(*parsed);
    }
    // Runs whether or not the text parsed. After Return the field still has focus, so showValue
    // would leave the typed text in place; writing to the field directly replaces it with the
    // formatted value. With 50 shown before, an unparsable text goes back to 50 and nothing is
    // emitted.
    field_->setText(formatBudget(shown_, locale()));
}

// --- AIAccountCard

AIAccountCard::AIAccountCard(Reader reader, MetricStore& store, AppState& state, const ViewEnvironment& environment,
                             QWidget* parent)
    : SettingsCard(11, parent), reader_(reader), store_(store), state_(state), environment_(environment) {
    const bool claude = reader == Reader::claude;
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(14, 12, 14, 12);
    column->setSpacing(9);

    header_ = new QWidget(this);
    auto* headerRow = new QHBoxLayout(header_);
    headerRow->setContentsMargins(0, 0, 0, 0);
    headerRow->setSpacing(8);
    glyph_ = new ReaderGlyph(claude, header_);
    auto* titles = new QVBoxLayout;
    titles->setSpacing(1);
    title_ = makeLabel(claude ? texts::claudeCode() : texts::codex(), header_);
    subtitle_ = makeLabel(texts::localUsageData(), header_);
    titles->addWidget(title_);
    titles->addWidget(subtitle_);
    headerRow->addWidget(glyph_);
    headerRow->addLayout(titles);
    headerRow->addStretch(1);
    column->addWidget(header_);

    auto* statusRow = new QHBoxLayout;
    statusRow->setSpacing(6);
    dot_ = new Dot(environment.theme.warn, 6, this);
    status_ = makeLabel(QString(), this, true);
    statusRow->addWidget(dot_, 0, Qt::AlignVCenter);
    statusRow->addWidget(status_, 1);
    column->addLayout(statusRow);

    auto* budgetRow = new QHBoxLayout;
    budgetRow->setSpacing(8);
    budgetLabel_ = makeLabel(texts::monthlyBudget(), this);
    budget_ = new BudgetField(claude ? texts::claudeBudgetLabel() : texts::codexBudgetLabel(), environment, this);
    connect(budget_, &BudgetField::committed, this, [this](double value) {
        // The whole set is copied, one budget is changed and the whole copy is stored. Copy and
        // store must stay next to each other: a preference changed in between would be put back to
        // its copied value.
        Prefs prefs = state_.prefs();
        (reader_ == Reader::claude ? prefs.claudeMonthlyBudget : prefs.codexMonthlyBudget) = value;
        state_.modifyPrefs([&prefs](Prefs& stored) { stored = prefs; });
    });
    budgetRow->addWidget(budgetLabel_);
    budgetRow->addStretch(1);
    budgetRow->addWidget(budget_);
    column->addLayout(budgetRow);

    auto* pollRow = new QHBoxLayout;
    pollRow->setSpacing(8);
    pollLabel_ = makeLabel(texts::pollInterval(), this);
    poll_ = new SegmentedControl({{QVariant(qint64(2)), QStringLiteral("2s")},
                                  {QVariant(qint64(5)), QStringLiteral("5s")},
                                  {QVariant(qint64(15)), QStringLiteral("15s")}},
                                 QVariant(), 10, 4, environment, this);
    nameAccessibleGroup(poll_, texts::toolPollInterval(claude ? texts::claudeCode() : texts::codex()));
    // Unlike the budget, this changes the single field inside the callback. The segments hold
    // qint64 values, hence toLongLong.
    connect(poll_, &SegmentedControl::selectionChanged, this, [this](const QVariant& v) {
        const qint64 seconds = v.toLongLong();
        state_.modifyPrefs([this, seconds](Prefs& prefs) {
            (reader_ == Reader::claude ? prefs.claudePollSeconds : prefs.codexPollSeconds) = seconds;
        });
    });
    pollRow->addWidget(pollLabel_);
    pollRow->addStretch(1);
    pollRow->addWidget(poll_);
    column->addLayout(pollRow);

    // Each card listens only to its own reader's data and access error. The preferences have one
    // signal for everything, so a change made on one card refreshes the other too.
    if (claude) {
        connect(&store_, &MetricStore::claudeChanged, this, &AIAccountCard::refresh);
        connect(&state_, &AppState::claudeAccessErrorChanged, this, &AIAccountCard::refresh);
    } else {
        connect(&store_, &MetricStore::codexChanged, this, &AIAccountCard::refresh);
        connect(&state_, &AppState::codexAccessErrorChanged, this, &AIAccountCard::refresh);
    }
    connect(&state_, &AppState::prefsChanged, this, &AIAccountCard::refresh);
    // Must stay at the end: it runs refresh, and together they touch nearly every widget made
    // above. This call also gives the card its first status, budget and interval.
    restyle();
}

void AIAccountCard::setEnvironment(const ViewEnvironment& environment) {
    environment_ = environment;
    restyle();
}

void AIAccountCard::restyle() {
    const Theme& t = environment_.theme;
    const Fonts& f = environment_.fonts;
    // The header knows glyph_ only as a QWidget, because ReaderGlyph is local to this source. The
    // cast holds as long as the constructor puts nothing else there.
    static_cast<ReaderGlyph*>(glyph_)->setColor(t.text);
    styleLabel(title_, f.label(12.5, QFont::DemiBold), t.text);
    styleLabel(subtitle_, f.label(10.5), t.sub);
    styleLabel(status_, f.label(11, QFont::Medium), t.sub);
    styleLabel(budgetLabel_, f.label(11.5, QFont::Medium), t.text);
    styleLabel(pollLabel_, f.label(11.5, QFont::Medium), t.text);
    setFill(t.tile);
    refresh();
}

void AIAccountCard::refresh() {
    const bool claude = reader_ == Reader::claude;
    const QString plan = claude ? store_.claude().planLabel : store_.codex().planLabel;
    // Rebuilds the chip when the plan's text changed or when the chip's presence disagrees with
    // showsPlanChip. Both halves of the second test are inverted: a missing chip that should show
    // gives true == true, and a present chip that should not gives false == false. Otherwise the
    // existing chip is kept, so frequent store updates don't recreate it.
    if (plan != chipText_ || (chip_ == nullptr) == showsPlanChip(plan)) {
        // Deleting a widget also takes it out of its parent and layout, and deleting null does
        // nothing.
        delete chip_;
        chip_ = nullptr;
        if (showsPlanChip(plan)) {
            chip_ = new Chip(plan, environment_, header_);
            // Added after the header's stretch, which pushes the chip to the right edge.
            static_cast<QHBoxLayout*>(header_->layout())->addWidget(chip_, 0, Qt::AlignVCenter);
        }
        chipText_ = plan;
    }
    const AccountStatus status = claude ? claudeStatus(store_.claude(), state_.claudeAccessError())
                                        : codexStatus(store_.codex(), state_.codexAccessError());
    ok_ = status.ok;
    status_->setText(status.text);
    dot_->setColor(status.ok ? environment_.theme.good : environment_.theme.warn);
    const Prefs& prefs = state_.prefs();
    // A refresh can arrive in the middle of an edit. showValue leaves a focused field's text
    // alone, so new readings don't wipe out a half-typed budget.
    budget_->showValue(claude ? prefs.claudeMonthlyBudget : prefs.codexMonthlyBudget);
    poll_->setSelection(QVariant(claude ? prefs.claudePollSeconds : prefs.codexPollSeconds));
}

// --- AIAccountsTab

AIAccountsTab::AIAccountsTab(MetricStore& store, AppState& state,
                             std::function<void(ExternalResourceKind)> onAccessChanged,
                             const ViewEnvironment& environment, QWidget* parent)
    : QWidget(parent), onAccessChanged_(std::move(onAccessChanged)) {
    QVBoxLayout* column = nullptr;
    settings::makeScrollingPage(this, 10, &column);
    // The helper hands back only the layout; the widget it sits on is the scrolled content, which
    // must be the parent of everything on the page.
    QWidget* content = column->parentWidget();
    column->addWidget(new settings::TabTitle(texts::aiAccountsTitle(), environment, content));
    claude_ = new AIAccountCard(AIAccountCard::Reader::claude, store, state, environment, content);
    codex_ = new AIAccountCard(AIAccountCard::Reader::codex, store, state, environment, content);
    column->addWidget(claude_);
    column->addWidget(codex_);
    footnote_ = makeLabel(texts::aiFootnote(), content, true);
    footnote_->setContentsMargins(0, 2, 0, 0);
    column->addWidget(footnote_);
    column->addStretch(1);
    setEnvironment(environment);
}

// Styles only what the page itself owns. The cards are not updated from here; they have a
// setEnvironment of their own.
void AIAccountsTab::setEnvironment(const ViewEnvironment& environment) {
    styleLabel(footnote_, environment.fonts.label(10.5), settings::faded(environment.theme.sub, 0.72));
    settings::styleScrollBars(this, environment.theme);
}

}  // namespace kestrevane
