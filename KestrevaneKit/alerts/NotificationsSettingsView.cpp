/*
 * Builds the alert settings page once, then keeps its controls in step with the AppState's
 * preferences and alert log. A user's change copies the current effective settings, alters one
 * field and writes them back through writeSettings or writeRule; the prefsChanged signal then runs
 * syncSettings, which sets the controls without writing again. The alertLogChanged signal runs
 * syncLog, which rebuilds the log rows. build must run before applyLook and the two sync methods,
 * because they use the widgets it creates. Fonts, palettes and tile colours are applied by
 * applyLook from lists filled during building, so a new environment restyles the same widgets.
 */
#include "alerts/NotificationsSettingsView.h"

#include "alerts/AlertLogRow.h"
#include "alerts/NotificationSettingsOptions.h"
#include "alerts/ThresholdStepper.h"
#include "core/AlertTexts.h"
#include "core/AppState.h"
#include "theme/AccessibleNaming.h"
#include "theme/Chrome.h"
#include "theme/ToggleSwitch.h"

#include <QCheckBox>
#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPixmap>
#include <QPushButton>
#include <QSignalBlocker>
#include <QVBoxLayout>

namespace kestrevane {
namespace {

// Layout distances and the tile corner radius. pageSpacing separates the blocks of the page and
// also the rows of the alert log.
constexpr int pageInset = 18;
constexpr int pageSpacing = 16;
constexpr int cardInset = 12;
constexpr int cardSpacing = 10;
constexpr double cardRadius = 10;

// A rounded tile behind a group of controls.
class TileCard : public QWidget {
public:
    // Has no colour until setColor is called; applyLook does that during the page's construction,
    // before the page can be shown.
    explicit TileCard(QWidget* parent) : QWidget(parent) {}
    void setColor(const QColor& color) {
        color_ = color;
        update();
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        // The pen is off so that the tile has no outline, and antialiasing smooths the rounded
        // corners.
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(Qt::NoPen);
        painter.setBrush(color_);
        painter.drawRoundedRect(QRectF(rect()), cardRadius, cardRadius);
    }

private:
    QColor color_;
};

// `top` laid over the opaque `bottom`.
QColor over(const QColor& top, const QColor& bottom) {
    // Each channel is mixed by the alpha of `top`. With alpha 0.25, a red of 1.0 over 0.2 gives
    // 1.0 * 0.25 + 0.2 * 0.75 = 0.4. The alpha of `bottom` is not read, and the result is fully
    // opaque.
    const double a = top.alphaF();
    return QColor::fromRgbF(static_cast<float>(top.redF() * a + bottom.redF() * (1 - a)),
                            static_cast<float>(top.greenF() * a + bottom.greenF() * (1 - a)),
                            static_cast<float>(top.blueF() * a + bottom.blueF() * (1 - a)));
}

// Writes a colour for a Qt style sheet, with alpha as an integer from 0 to 255 and not as the
// fraction used in web CSS. QColor(0, 0, 0, 128) becomes "rgba(0, 0, 0, 128)".
QString css(const QColor& color) {
    return QStringLiteral("rgba(%1, %2, %3, %4)").arg(color.red()).arg(color.green()).arg(color.blue()).arg(color.alpha());
}

// Installs the layout on the card, which then owns it. The general card and the rule cards share
// it so that their insets and spacing match.
QVBoxLayout* cardLayout(QWidget* card) {
    auto* layout = new QVBoxLayout(card);
    layout->setContentsMargins(cardInset, cardInset, cardInset, cardInset);
    layout->setSpacing(cardSpacing);
    return layout;
}

// Plain text format keeps Qt from reading markup into the text, and word wrap lets the label grow
// in height instead of forcing the page wider.
QLabel* wrappingLabel(const QString& text, QWidget* parent) {
    auto* label = new QLabel(text, parent);
    label->setWordWrap(true);
    label->setTextFormat(Qt::PlainText);
    return label;
}

// The settings the controls edit: the stored ones, or the defaults when none are stored.
NotificationSettings effective(const AppState& state) { return state.prefs().effectiveNotificationSettings(); }

// Writes one field of the alert settings; the state notifies and saves when the preferences changed.
void writeSettings(AppState& state, const std::function<void(NotificationSettings&)>& edit) {
    // Works on a copy and starts from the effective settings, so the first edit stores the
    // defaults together with the one changed field. An edit that leaves the value as it was
    // produces equal preferences.
    Prefs prefs = state.prefs();
    NotificationSettings settings = prefs.effectiveNotificationSettings();
    edit(settings);
    prefs.notificationSettings = std::move(settings);
    state.setPrefs(prefs);
}

// Writes a rule card's rule; this always notifies and schedules the save, even for an equal rule.
void writeRule(AppState& state, NotificationKind kind, const NotificationRuleSettings& rule) {
    // `rule` is captured by reference, so the edit has to run before modifyPrefs returns. Rules
    // are keyed by the kind's raw value, and the rules of other kinds are carried over unchanged.
    state.modifyPrefs([kind, &rule](Prefs& prefs) {
        NotificationSettings settings = prefs.effectiveNotificationSettings();
        settings.rules[rawValue(kind)] = rule;
        prefs.notificationSettings = std::move(settings);
    });
}

// Draws the module's accent dot, 6 by 6 in logical units. At scale 2 the pixmap has 12 by 12
// device pixels, and setting the ratio before the painter starts lets the ellipse still be given
// in logical units. The fill comes first because a new pixmap's content is undefined.
QPixmap dotPixmap(ModuleID module, qreal scale) {
    QPixmap pixmap(QSize(6, 6) * scale);
    pixmap.setDevicePixelRatio(scale);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(accentColor(module));
    painter.drawEllipse(QRectF(0, 0, 6, 6));
    return pixmap;
}

// Makes an empty picker; the caller adds the entries. AdjustToContents lets the width follow
// entries added later.
QComboBox* picker(QWidget* parent, const QString& name) {
    auto* combo = new QComboBox(parent);
    // Read by what it sets, with the picked entry as its value (not by the entry alone).
    nameComboBox(combo, name);
    combo->setSizeAdjustPolicy(QComboBox::AdjustToContents);
    return combo;
}

// "Label [picker]" in a row, left-aligned.
QWidget* pickerRow(QWidget* parent, QLabel* label, QComboBox* combo) {
    // The row takes over both widgets, so a label created without a parent gets its owner here.
    // The buddy link ties the label to its picker for keyboard mnemonics and accessibility, and
    // the final stretch keeps the pair at the left.
    auto* row = new QWidget(parent);
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(8);
    label->setParent(row);
    combo->setParent(row);
    label->setBuddy(combo);
    layout->addWidget(label);
    layout->addWidget(combo);
    layout->addStretch(1);
    return row;
}

// Shows an entry without emitting signals. An index of -1 leaves the picker with nothing selected,
// which is how a stored value outside the listed choices can appear.
void selectOption(QComboBox* combo, int index) {
    const QSignalBlocker block(combo);
    combo->setCurrentIndex(index);
}

} // namespace

NotificationsSettingsView::NotificationsSettingsView(AppState& appState, const ViewEnvironment& environment,
                                                     std::function<void()> onSendTest, QWidget* parent)
    : QWidget(parent), appState_(&appState), environment_(environment), onSendTest_(std::move(onSendTest)) {
    // The look and the first values are in place before the signals are connected. Both
    // connections have the page as receiver, so Qt drops them when the page is destroyed.
    build();
    applyLook();
    syncSettings();
    syncLog();
    connect(&appState, &AppState::prefsChanged, this, &NotificationsSettingsView::syncSettings);
    connect(&appState, &AppState::alertLogChanged, this, &NotificationsSettingsView::syncLog);
}

NotificationsSettingsView::~NotificationsSettingsView() = default;

// Follows the order of allNotificationKinds. build makes one card per kind returned here, so
// calling ruleCard with the left-out kind makes the map's at() throw.
std::vector<NotificationKind> NotificationsSettingsView::cardKinds() {
    std::vector<NotificationKind> kinds;
    for (NotificationKind kind : allNotificationKinds) {
        if (kind != NotificationKind::claudeLimit) {
            kinds.push_back(kind);
        }
    }
    return kinds;
}

// Runs once, from the constructor. Widgets are added to the layout in the order they appear on the
// page, and the controls start with placeholder values that syncSettings replaces.
void NotificationsSettingsView::build() {
    setAccessibleName(QString::fromUtf8(alerttexts::pageHeading));
    layout_ = new QVBoxLayout(this);
    layout_->setContentsMargins(pageInset, pageInset, pageInset, pageInset);
    layout_->setSpacing(pageSpacing);
    // Only records the widget and its wanted look; applyLook sets the fonts and colours later. A
    // text that is not recorded here or in makeRuleCard keeps the page's own font and palette.
    const auto style = [this](QWidget* widget, double size, QFont::Weight weight, bool secondary) {
        styled_.push_back(Styled{widget, size, weight, secondary});
    };

    auto* heading = new QLabel(QString::fromUtf8(alerttexts::pageHeading), this);
    style(heading, 15, QFont::DemiBold, false);
    layout_->addWidget(heading);

    // The master switch: its label, then the switch.
    auto* masterRow = new QWidget(this);
    auto* masterLayout = new QHBoxLayout(masterRow);
    masterLayout->setContentsMargins(0, 0, 0, 0);
    auto* masterLabel = new QLabel(QString::fromUtf8(alerttexts::masterSwitch), masterRow);
    style(masterLabel, 12, QFont::Normal, false);
    // Starts off, whatever the settings say; syncSettings moves it to the stored value before the
    // constructor ends.
    master_ = new ToggleSwitch(false, std::nullopt, QString::fromUtf8(alerttexts::masterSwitch), environment_, masterRow);
    masterLabel->setBuddy(master_);
    masterLayout->addWidget(masterLabel);
    masterLayout->addStretch(1);
    masterLayout->addWidget(master_);
    layout_->addWidget(masterRow);
    // The syncing_ test tells a user's click from syncSettings moving the switch. Without it,
    // showing the stored value would write the preferences again from inside their own change
    // notification.
    connect(master_, &QAbstractButton::toggled, this, [this](bool on) {
        if (appState_ && !syncing_) {
            writeSettings(*appState_, [on](NotificationSettings& settings) { settings.enabled = on; });
        }
    });

    auto* explanation = wrappingLabel(QString::fromUtf8(alerttexts::pageExplanation), this);
    style(explanation, 11.5, QFont::Normal, true);
    layout_->addWidget(explanation);

    // The general card: cooldown and quiet hours.
    auto* general = new TileCard(this);
    tiles_.push_back(general);
    auto* generalLayout = cardLayout(general);
    auto* cooldownLabelText = new QLabel(QString::fromUtf8(alerttexts::repeatCooldown));
    style(cooldownLabelText, 12, QFont::Normal, false);
    cooldown_ = picker(general, QString::fromUtf8(alerttexts::repeatCooldown));
    // Entries are added in the order of cooldownOptions, so the picker's index is also the index
    // into that list; the handler below relies on it.
    for (int minutes : cooldownOptions) {
        cooldown_->addItem(cooldownLabel(minutes), minutes);
    }
    style(cooldown_, 12, QFont::Normal, false);
    generalLayout->addWidget(pickerRow(general, cooldownLabelText, cooldown_));
    // activated is emitted for a choice made by the user and not for setCurrentIndex, so syncing
    // the picker does not write settings.
    connect(cooldown_, &QComboBox::activated, this, [this](int index) {
        if (appState_ && index >= 0) {
            const int minutes = cooldownOptions.at(static_cast<std::size_t>(index));
            writeSettings(*appState_, [minutes](NotificationSettings& settings) { settings.cooldownMinutes = minutes; });
        }
    });
    auto* cooldownNote = wrappingLabel(QString::fromUtf8(alerttexts::cooldownNote), general);
    style(cooldownNote, 11, QFont::Normal, true);
    generalLayout->addWidget(cooldownNote);
    quiet_ = new QCheckBox(QString::fromUtf8(alerttexts::quietHours), general);
    style(quiet_, 12, QFont::Normal, false);
    generalLayout->addWidget(quiet_);
    // Needs no syncing_ test, because syncSettings blocks this box's signals while it sets the
    // check mark.
    connect(quiet_, &QCheckBox::toggled, this, [this](bool on) {
        if (appState_) {
            writeSettings(*appState_, [on](NotificationSettings& settings) { settings.quietHoursEnabled = on; });
        }
    });
    // Holds both hour pickers in one widget so that syncSettings can show or hide them together.
    quietRow_ = new QWidget(general);
    auto* quietLayout = new QHBoxLayout(quietRow_);
    quietLayout->setContentsMargins(0, 0, 0, 0);
    quietLayout->setSpacing(8);
    // Builds one labelled hour picker and appends it to the quiet hours row. `start` decides
    // whether a choice is stored as the beginning or the end of the quiet period.
    const auto hourPicker = [this, &style, quietLayout](const char* name, bool start) {
        auto* label = new QLabel(QString::fromUtf8(name), quietRow_);
        style(label, 12, QFont::Normal, false);
        auto* combo = picker(quietRow_, QString::fromUtf8(name));
        // The 24 entries run from hour 0 to hour 23, so an entry's index is the hour itself.
        // Choosing index 22 in the first picker stores a quietStartHour of 22, with no lookup.
        for (int hour = 0; hour < 24; ++hour) {
            combo->addItem(hourLabel(hour), hour);
        }
        style(combo, 12, QFont::Normal, false);
        label->setBuddy(combo);
        quietLayout->addWidget(label);
        quietLayout->addWidget(combo);
        connect(combo, &QComboBox::activated, this, [this, start](int hour) {
            if (appState_ && hour >= 0) {
                writeSettings(*appState_, [start, hour](NotificationSettings& settings) {
                    (start ? settings.quietStartHour : settings.quietEndHour) = hour;
                });
            }
        });
        return combo;
    };
    quietFrom_ = hourPicker(alerttexts::quietFrom, true);
    quietLayout->addSpacing(8);
    quietUntil_ = hourPicker(alerttexts::quietUntil, false);
    quietLayout->addStretch(1);
    generalLayout->addWidget(quietRow_);
    quietNote_ = wrappingLabel(QString::fromUtf8(alerttexts::quietNote), general);
    style(quietNote_, 11, QFont::Normal, true);
    generalLayout->addWidget(quietNote_);
    layout_->addWidget(general);

    // makeRuleCard also registers the card's controls in cards_, which applyLook and syncSettings
    // go through later.
    for (NotificationKind kind : cardKinds()) {
        layout_->addWidget(makeRuleCard(kind));
    }

    // Recent alerts.
    auto* header = new QWidget(this);
    auto* headerLayout = new QHBoxLayout(header);
    headerLayout->setContentsMargins(0, 0, 0, 0);
    auto* recent = new QLabel(QString::fromUtf8(alerttexts::recentAlerts), header);
    style(recent, 13, QFont::DemiBold, false);
    sendTest_ = new QPushButton(QString::fromUtf8(alerttexts::sendTest), header);
    sendTest_->setToolTip(QString::fromUtf8(alerttexts::sendTestTooltip));
    sendTest_->setAccessibleDescription(QString::fromUtf8(alerttexts::sendTestTooltip));
    style(sendTest_, 12, QFont::Normal, false);
    headerLayout->addWidget(recent);
    headerLayout->addStretch(1);
    headerLayout->addWidget(sendTest_);
    layout_->addWidget(header);
    // The callback may be empty, in which case the button does nothing. The page does not add a
    // log entry itself; rows appear when the state reports a changed log.
    connect(sendTest_, &QPushButton::clicked, this, [this] {
        if (onSendTest_) {
            onSendTest_();
        }
    });
    // syncLog shows this text only while the log is empty.
    emptyLog_ = new QLabel(QString::fromUtf8(alerttexts::noAlerts), this);
    style(emptyLog_, 12, QFont::Normal, true);
    layout_->addWidget(emptyLog_);
    // The rows get a box and layout of their own, so syncLog can append them without working out a
    // position in the page layout.
    auto* logBox = new QWidget(this);
    logLayout_ = new QVBoxLayout(logBox);
    logLayout_->setContentsMargins(0, 0, 0, 0);
    logLayout_->setSpacing(pageSpacing);
    layout_->addWidget(logBox);
    // Takes up spare height at the bottom, so the content stays at the top when the page is taller
    // than it needs to be.
    layout_->addStretch(1);
}

// Creates one rule's card and its handlers but sets no values; syncSettings fills them in. The
// handlers capture the kind and read the rule from the state when they run, so each edit changes
// one field and keeps the latest values of the others.
QWidget* NotificationsSettingsView::makeRuleCard(NotificationKind kind) {
    RuleCard controls;
    auto* card = new TileCard(this);
    tiles_.push_back(card);
    controls.card = card;
    auto* layout = cardLayout(card);
    controls.enabled = new QCheckBox(title(kind), card);
    controls.enabled->setAccessibleName(title(kind));
    styled_.push_back(Styled{controls.enabled, 12, QFont::Medium, false});
    layout->addWidget(controls.enabled);
    // Turning a rule off changes only its enabled flag. The threshold and duration stay stored and
    // show again when the rule is turned back on.
    connect(controls.enabled, &QCheckBox::toggled, this, [this, kind](bool on) {
        if (appState_) {
            NotificationRuleSettings rule = effective(*appState_).rule(kind);
            rule.enabled = on;
            writeRule(*appState_, kind, rule);
        }
    });

    // The threshold, duration and note share this container so that syncSettings can hide them
    // with one call when the rule is off.
    controls.details = new QWidget(card);
    auto* details = new QVBoxLayout(controls.details);
    details->setContentsMargins(0, 0, 0, 0);
    details->setSpacing(cardSpacing);
    auto* thresholdRow = new QWidget(controls.details);
    auto* thresholdLayout = new QHBoxLayout(thresholdRow);
    thresholdLayout->setContentsMargins(0, 0, 0, 0);
    // The wording follows the direction of the rule: a kind that fires below its threshold reads
    // as at or below, the others as at or above.
    controls.comparison = new QLabel(
        QString::fromUtf8(firesBelow(kind) ? alerttexts::atOrBelow : alerttexts::atOrAbove), thresholdRow);
    styled_.push_back(Styled{controls.comparison, 12, QFont::Normal, false});
    controls.threshold = new ThresholdStepper(kind, thresholdRow);
    // The rule's title is part of the accessible name, since the same threshold and duration
    // controls are repeated on every card.
    controls.threshold->setAccessibleName(title(kind) + QStringLiteral(" ") +
                                          QString::fromUtf8(alerttexts::threshold).toLower());
    controls.comparison->setBuddy(controls.threshold);
    thresholdLayout->addWidget(controls.comparison);
    thresholdLayout->addStretch(1);
    thresholdLayout->addWidget(controls.threshold);
    details->addWidget(thresholdRow);
    // The stepper reports through this callback and not through a Qt signal, so no connection is
    // made.
    controls.threshold->onChange = [this, kind](double threshold) {
        if (appState_) {
            NotificationRuleSettings rule = effective(*appState_).rule(kind);
            rule.threshold = threshold;
            writeRule(*appState_, kind, rule);
        }
    };

    auto* durationLabelText = new QLabel(QString::fromUtf8(alerttexts::forAtLeast));
    styled_.push_back(Styled{durationLabelText, 12, QFont::Normal, false});
    controls.duration = picker(controls.details, title(kind) + QStringLiteral(": ") +
                                                     QString::fromUtf8(alerttexts::forAtLeast));
    // As with the cooldown, the entries keep the order of durationOptions, so the index of a
    // chosen entry finds its number of seconds.
    for (int seconds : durationOptions) {
        controls.duration->addItem(durationLabel(seconds), seconds);
    }
    styled_.push_back(Styled{controls.duration, 12, QFont::Normal, false});
    details->addWidget(pickerRow(controls.details, durationLabelText, controls.duration));
    connect(controls.duration, &QComboBox::activated, this, [this, kind](int index) {
        if (appState_ && index >= 0) {
            NotificationRuleSettings rule = effective(*appState_).rule(kind);
            rule.durationSeconds = durationOptions.at(static_cast<std::size_t>(index));
            writeRule(*appState_, kind, rule);
        }
    });

    // Budget kinds get one note, the GPU and thermal kinds another. For the remaining kinds
    // controls.note stays null, so check it before use.
    const char* note = nullptr;
    if (isBudget(kind)) {
        note = alerttexts::budgetNote;
    } else if (kind == NotificationKind::gpu || kind == NotificationKind::thermal) {
        note = alerttexts::availabilityNote;
    }
    if (note != nullptr) {
        controls.note = wrappingLabel(QString::fromUtf8(note), controls.details);
        styled_.push_back(Styled{controls.note, 11, QFont::Normal, true});
        details->addWidget(controls.note);
    }
    layout->addWidget(controls.details);
    // Copies the pointers only; the widgets belong to their Qt parents. This comes last so that
    // the stored copy has every pointer filled in.
    cards_[kind] = controls;
    return card;
}

// An equal environment returns early and restyles nothing. The new one is stored before applyLook,
// which reads it, and log rows created later receive it too. The switch and the existing rows draw
// from their own environment, so they are told separately.
void NotificationsSettingsView::setEnvironment(const ViewEnvironment& environment) {
    if (environment == environment_) {
        return;
    }
    environment_ = environment;
    master_->setEnvironment(environment);
    for (AlertLogRow* row : logRows_) {
        row->setEnvironment(environment);
    }
    applyLook();
}

// Sets the page-wide palette and font first, then the exceptions for single widgets. It can be run
// again at any time after build, as it replaces the earlier look and adds no widgets.
void NotificationsSettingsView::applyLook() {
    const Theme& theme = environment_.theme;
    QPalette palette = this->palette();
    for (QPalette::ColorGroup group : {QPalette::Active, QPalette::Inactive}) {
        palette.setColor(group, QPalette::WindowText, theme.text);
        palette.setColor(group, QPalette::Text, theme.text);
        palette.setColor(group, QPalette::ButtonText, theme.text);
        palette.setColor(group, QPalette::Button, theme.tile);
        palette.setColor(group, QPalette::Base, theme.tile);
        palette.setColor(group, QPalette::Highlight, theme.accent);
        palette.setColor(group, QPalette::HighlightedText, Theme::inkOnAccent());
    }
    // Disabled controls use the theme's dimmer text colour; the loop above sets only the active
    // and inactive groups.
    palette.setColor(QPalette::Disabled, QPalette::WindowText, theme.sub);
    palette.setColor(QPalette::Disabled, QPalette::Text, theme.sub);
    palette.setColor(QPalette::Disabled, QPalette::ButtonText, theme.sub);
    setPalette(palette);
    setFont(environment_.fonts.label(12));
    // Pickers and buttons on an opaque tile, as the rest of the page draws its controls.
    const QColor field = over(theme.tile, chromeBackground(theme));
    // The six arguments fill the markers by number, and %2 serves both the control and its
    // drop-down list. The list uses the plain window background instead of the blended field
    // colour.
    const QString controls =
        QStringLiteral("QComboBox, QPushButton { background: %1; color: %2; border: 1px solid %3; border-radius: 5px;"
                       " padding: 2px 10px; min-height: 18px; }"
                       " QComboBox QAbstractItemView { background: %4; color: %2; selection-background-color: %5;"
                       " selection-color: %6; }")
            .arg(css(field), css(theme.text), css(theme.hair), css(chromeBackground(theme)), css(theme.accent),
                 css(Theme::inkOnAccent()));
    // On the controls themselves: a style sheet on the page would take over every label's colours.
    std::vector<QWidget*> fields{cooldown_, quietFrom_, quietUntil_, sendTest_};
    for (auto& [kind, card] : cards_) {
        fields.push_back(card.duration);
    }
    for (QWidget* widget : fields) {
        widget->setStyleSheet(controls);
    }
    for (const Styled& item : styled_) {
        // The widgets are held by QPointer, so one that has been deleted reads as null and is
        // skipped.
        if (!item.widget) {
            continue;
        }
        item.widget->setFont(environment_.fonts.label(item.size, item.weight));
        if (item.secondary) {
            // Starts from the page's palette and changes only the text colour, so the other roles
            // still match the theme.
            QPalette secondary = palette;
            secondary.setColor(QPalette::WindowText, theme.sub);
            item.widget->setPalette(secondary);
        }
    }
    for (auto& [kind, controls] : cards_) {
        // The stepper is not in styled_ because it takes the figure font instead of the label
        // font.
        controls.threshold->setFont(environment_.fonts.figure(12));
        // The dot is redrawn on each run, since it depends on the device pixel ratio.
        controls.enabled->setIcon(QIcon(dotPixmap(module(kind), devicePixelRatioF())));
        controls.enabled->setIconSize(QSize(6, 6));
    }
    for (QWidget* tile : tiles_) {
        // The cast holds because only TileCard objects are put into tiles_. The list stores
        // QWidget pointers because TileCard is local to this source file.
        static_cast<TileCard*>(tile)->setColor(theme.tile);
    }
}

// Copies the preferences into the controls, both at start and after each change, including changes
// made on this page. Signals are blocked or guarded throughout, so this does not lead to another
// write.
void NotificationsSettingsView::syncSettings() {
    if (!appState_) {
        return;
    }
    const NotificationSettings settings = effective(*appState_);
    // The switch moves its knob on its own toggled signal: guard the write instead of blocking it.
    syncing_ = true;
    master_->setOn(settings.enabled);
    syncing_ = false;
    // optionIndex compares as double, so the whole number of minutes is converted first.
    selectOption(cooldown_, optionIndex(cooldownOptions, static_cast<double>(settings.cooldownMinutes)));
    {
        const QSignalBlocker block(quiet_);
        quiet_->setChecked(settings.quietHoursEnabled);
    }
    // The hour pickers and their note are shown only while quiet hours are on; the stored hours
    // are kept either way.
    quietRow_->setVisible(settings.quietHoursEnabled);
    quietNote_->setVisible(settings.quietHoursEnabled);
    // A stored hour outside 0 to 23 maps to -1, so 23 selects the last entry while 24 leaves the
    // picker blank. The range test comes before the narrowing to int.
    const auto hourIndex = [](qint64 hour) { return hour >= 0 && hour < 24 ? static_cast<int>(hour) : -1; };
    selectOption(quietFrom_, hourIndex(settings.quietStartHour));
    selectOption(quietUntil_, hourIndex(settings.quietEndHour));
    // The unit is read on each sync and handed to the steppers together with the threshold.
    const TemperatureUnit unit = appState_->temperatureUnit();
    for (auto& [kind, controls] : cards_) {
        const NotificationRuleSettings rule = settings.rule(kind);
        {
            const QSignalBlocker block(controls.enabled);
            controls.enabled->setChecked(rule.enabled);
        }
        controls.details->setVisible(rule.enabled);
        controls.threshold->setThreshold(rule.threshold, unit);
        selectOption(controls.duration, optionIndex(durationOptions, rule.durationSeconds));
    }
}

// Replaces all rows instead of comparing old and new ones. Rows follow the order of the log.
void NotificationsSettingsView::syncLog() {
    if (!appState_) {
        return;
    }
    for (AlertLogRow* row : logRows_) {
        // deleteLater waits for the event loop, so the old row is hidden at once and takes no room
        // beside the new ones. Deferring also matters when the log changes while a row is still
        // handling its own click.
        row->hide();
        row->deleteLater();
    }
    logRows_.clear();
    const auto& log = appState_->alertLog();
    emptyLog_->setVisible(log.empty());
    for (const AlertLogEntry& entry : log) {
        auto* row = new AlertLogRow(entry, environment_, logLayout_->parentWidget());
        // The handler keeps its own copy of the entry and a guarded pointer to the state, so it
        // does not depend on the log staying unchanged. openAlertHistory is looked up at the
        // click, so it may be set after the row is made.
        QPointer<AppState> state = appState_;
        connect(row, &QAbstractButton::clicked, this, [state, entry] {
            if (state && state->openAlertHistory) {
                state->openAlertHistory(entry);
            }
        });
        logLayout_->addWidget(row);
        logRows_.push_back(row);
    }
}

} // namespace kestrevane
