/*
 * Draws the chosen cities as rows and runs the search popover that adds to them. Edits go to the
 * preferences through the worldclocks functions, and the rows are rebuilt when AppState reports
 * prefsChanged, so the actions do not touch the rows themselves. The popover holds no choice
 * either: it emits what was picked or submitted, and the editor computes the matches from its
 * query and hands them back. Rows and matches are replaced rather than updated, and since a click
 * on one may cause the replacement, the old widgets are deleted later.
 */
#include "settings/WorldClocksEditor.h"

#include "core/AppState.h"
#include "settings/SettingsSharedViews.h"
#include "settings/SettingsTexts.h"
#include "settings/WorldClockChoices.h"
#include "theme/AccessibleNaming.h"
#include "theme/Chrome.h"
#include "theme/FocusRing.h"
#include "theme/PopupPlacement.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPainterPath>
#include <QResizeEvent>
#include <QScreen>
#include <QScrollArea>

#include <algorithm>
#include <cmath>
#include <QVBoxLayout>

namespace kestrevane {

using settings::faded;
using settings::makeLabel;
using settings::styleLabel;

namespace {

// "minus.circle.fill": a filled circle with a minus cut out of it.
class RemoveCityButton : public QAbstractButton {
public:
    RemoveCityButton(const QString& name, QWidget* parent) : QAbstractButton(parent) {
        setFixedSize(18, 18);
        setAccessibleName(settingstexts::removeCity(name));
        setToolTip(settingstexts::removeCity(name));
        setCursor(Qt::PointingHandCursor);
        // Reached with Tab but not by clicking, so a click on the button leaves the focus where it
        // was.
        setFocusPolicy(Qt::TabFocus);
    }
    void setColor(const QColor& color) {
        color_ = color;
        update();
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        QPainterPath circle;
        // The 18-pixel square less 2.5 on each side leaves a circle 13 across; the bar is then 7
        // wide and 1.8 high, starting at x 5.5 and y 8.1.
        const QRectF area = QRectF(rect()).adjusted(2.5, 2.5, -2.5, -2.5);
        circle.addEllipse(area);
        QPainterPath bar;
        bar.addRoundedRect(QRectF(area.left() + 3, area.center().y() - 0.9, area.width() - 6, 1.8), 0.9, 0.9);
        // The bar is taken out of the shape, so whatever lies behind the button shows through it.
        painter.fillPath(circle.subtracted(bar), color_);
    }

private:
    QColor color_;
};

// One chosen city: its name, its zone label, a gap and the remove button, over a hairline.
class CityRow : public QWidget {
public:
    CityRow(const WorldClockCity& city, const QString& zone, const ViewEnvironment& environment,
            std::function<void()> onRemove, QWidget* parent)
        : QWidget(parent), hair_(environment.theme.hair) {
        auto* row = new QHBoxLayout(this);
        row->setContentsMargins(12, 6, 0, 6);
        row->setSpacing(10);
        name_ = makeLabel(city.name, this);
        zone_ = makeLabel(zone, this);
        row->addWidget(name_);
        row->addWidget(zone_);
        row->addStretch(1);
        remove_ = new RemoveCityButton(city.name, this);
        // The row owns the callback through this connection, and it must stay alive until the
        // click has been handled; refresh() therefore defers the row's deletion.
        connect(remove_, &QAbstractButton::clicked, this, [onRemove = std::move(onRemove)] { onRemove(); });
        row->addWidget(remove_);
        // WorldClocksEditor::cityNames() reads the name back from here, without knowing the row's
        // type.
        setObjectName(city.name);
        styleLabel(name_, environment.fonts.label(12), environment.theme.text);
        styleLabel(zone_, environment.fonts.label(10.5), environment.theme.sub);
        remove_->setColor(environment.theme.sub);
    }
    QString name() const { return name_->text(); }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        painter.fillRect(QRectF(0, height() - 1, width(), 1), hair_);
    }

private:
    QColor hair_;
    QLabel* name_;
    QLabel* zone_;
    RemoveCityButton* remove_;
};

// One match of the search: the name, a gap and the zone label; a click adds it.
class MatchButton : public QAbstractButton {
public:
    MatchButton(const WorldClockCity& city, const QString& zone, const ViewEnvironment& environment, QWidget* parent)
        : QAbstractButton(parent), zone_(zone), environment_(environment) {
        setText(city.name);
        setAccessibleName(city.name);
        // The zone is painted by hand and is not part of the button's text, so screen readers get
        // it only through this description.
        setAccessibleDescription(zone);
        setCursor(Qt::PointingHandCursor);
        // The list's panel makes one match at a time its Tab stop.
        setFocusPolicy(Qt::ClickFocus);
        // The extra 10 matches the 5 pixels that paintEvent leaves above and below the text.
        // Rounding up keeps the letters from being cut: a font height of 14.5 gives 24.5, hence
        // 25.
        setFixedHeight(static_cast<int>(std::ceil(QFontMetricsF(environment.fonts.label(12)).height() + 10)));
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        const QRectF area = QRectF(rect()).adjusted(6, 5, -6, -5);
        // The hover fill depends on the pointer at paint time, so enterEvent and leaveEvent each
        // ask for a repaint.
        if (underMouse()) {
            QPainterPath shape;
            shape.addRoundedRect(QRectF(rect()), 5, 5);
            painter.setRenderHint(QPainter::Antialiasing);
            painter.fillPath(shape, settings::neutralFill(0.16));
        }
        painter.setFont(environment_.fonts.label(12));
        painter.setPen(environment_.theme.text);
        painter.drawText(area, Qt::AlignLeft | Qt::AlignVCenter, text());
        painter.setFont(environment_.fonts.label(10.5));
        painter.setPen(environment_.theme.sub);
        painter.drawText(area, Qt::AlignRight | Qt::AlignVCenter, zone_);
    }
    void enterEvent(QEnterEvent*) override { update(); }
    void leaveEvent(QEvent*) override { update(); }

private:
    QString zone_;
    ViewEnvironment environment_;
};

} // namespace

// --- the search popover

namespace {
constexpr double searchPanelRadius = 10;
} // namespace

// Stacks the field, the scrolling matches and the line shown when nothing matches. The list starts
// empty; the owner fills it through showMatches() before showing the window.
WorldClockSearchPanel::WorldClockSearchPanel(const ViewEnvironment& environment, QWidget* parent)
    // A tool window rather than a popup: screen readers list only the application's ordinary
    // windows, and a popup's grab would keep them from its field and matches.
    : QFrame(parent, Qt::Tool | Qt::FramelessWindowHint), environment_(environment) {
    // Opaque, its rounded corners cut by a mask: a translucent window shows black corners where
    // no compositing manager runs.
    setAutoFillBackground(false);
    setFixedWidth(300);
    setWindowTitle(settingstexts::searchCities());
    setAccessibleName(settingstexts::searchCities());
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(12, 12, 12, 12);
    column->setSpacing(8);
    field_ = new QLineEdit(this);
    field_->setPlaceholderText(settingstexts::searchCities());
    field_->setAccessibleName(settingstexts::searchCities());
    field_->setClearButtonEnabled(false);
    connect(field_, &QLineEdit::returnPressed, this, &WorldClockSearchPanel::submitted);
    column->addWidget(field_);

    auto* scroll = new QScrollArea(this);
    // Named, and no Tab stop of its own: Tab goes from the field to the current match.
    scroll->setFocusPolicy(Qt::NoFocus);
    scroll->setAccessibleName(settingstexts::matchingCities());
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidgetResizable(true);
    scroll->setFixedHeight(220);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll->viewport()->setAutoFillBackground(false);
    list_ = new QWidget;
    list_->setAutoFillBackground(false);
    nameAccessibleGroup(list_, settingstexts::matchingCities());
    listColumn_ = new QVBoxLayout(list_);
    listColumn_->setContentsMargins(0, 0, 0, 0);
    listColumn_->setSpacing(0);
    // This stretch keeps a short list at the top. It stays the last item for the panel's whole
    // life, and showMatches() counts on that.
    listColumn_->addStretch(1);
    scroll->setWidget(list_);
    list_->setAutoFillBackground(false);
    scroll_ = scroll;
    column->addWidget(scroll);

    empty_ = makeLabel(settingstexts::noMatchingCity(), this);
    empty_->setAlignment(Qt::AlignCenter);
    empty_->setMinimumHeight(60);
    column->addWidget(empty_);
    focusRing_ = new FocusRing(this, environment);
    // Has to come last, because it styles the field, the empty line and the focus ring made above.
    setEnvironment(environment);
}

// Match buttons keep the environment they were built with, so a new look reaches them only at the
// next showMatches(). The editor accordingly calls this before it refreshes the matches.
void WorldClockSearchPanel::setEnvironment(const ViewEnvironment& environment) {
    environment_ = environment;
    styleLabel(empty_, environment.fonts.label(11), environment.theme.sub);
    QPalette palette = field_->palette();
    palette.setColor(QPalette::Base, environment.theme.tile);
    palette.setColor(QPalette::Text, environment.theme.text);
    palette.setColor(QPalette::PlaceholderText, environment.theme.sub);
    field_->setPalette(palette);
    field_->setFont(environment.fonts.label(12));
    settings::styleScrollBars(this, environment.theme);
    focusRing_->setEnvironment(environment);
    update();
}

void WorldClockSearchPanel::showMatches(const std::vector<WorldClockCity>& matches,
                                        const std::function<QString(const QString&)>& zoneLabel) {
    // Stops at one item, the trailing stretch, so every item taken here holds a match button and
    // its widget is not null.
    while (listColumn_->count() > 1) {
        // A match may be the sender of the click that led here: it goes once that is over.
        QLayoutItem* item = listColumn_->takeAt(0);
        item->widget()->hide();
        item->widget()->deleteLater();
        delete item;
    }
    int index = 0;
    for (const WorldClockCity& city : matches) {
        auto* button = new MatchButton(city, zoneLabel(city.timeZone), environment_, list_);
        // The city is captured by value because the list of matches belongs to the caller and may
        // be gone when the click comes.
        connect(button, &QAbstractButton::clicked, this, [this, city] { emit picked(city); });
        // The arrow keys and Return on a match are handled in eventFilter(), which sees them only
        // through this.
        button->installEventFilter(this);
        // Counting up from 0 keeps the order of the matches and leaves the stretch behind them.
        listColumn_->insertWidget(index++, button);
    }
    const QList<QAbstractButton*> buttons = matchButtons();
    if (!buttons.isEmpty()) {
        // The first match becomes the Tab stop without taking the focus, so that typing in the
        // field goes on undisturbed while the list changes.
        makeCurrent(buttons.front(), false);
    }
    scroll_->setVisible(!matches.empty());
    empty_->setVisible(matches.empty());
    // Either the list or the empty line is visible now, and they differ in height. The editor
    // places the window by this size, so it must be settled here.
    adjustSize();
}

// Reads the layout rather than the children of the list, so matches already taken out but not yet
// deleted are left out. The stretch has no widget and is passed over by the cast.
QList<QAbstractButton*> WorldClockSearchPanel::matchButtons() const {
    QList<QAbstractButton*> buttons;
    for (int i = 0; i < listColumn_->count(); ++i) {
        if (auto* button = qobject_cast<QAbstractButton*>(listColumn_->itemAt(i)->widget())) {
            buttons.push_back(button);
        }
    }
    return buttons;
}

bool WorldClockSearchPanel::event(QEvent* event) {
    // Hiding leads through hideEvent() to dismissed, which is how the editor learns that the
    // search is over.
    if (event->type() == QEvent::WindowDeactivate && isVisible()) {
        hide();
    }
    return QFrame::event(event);
}

// Keeps exactly one match in the Tab order: StrongFocus includes Tab, ClickFocus does not. The
// match given must be one of matchButtons(), or no button would be left as the stop.
void WorldClockSearchPanel::makeCurrent(QAbstractButton* match, bool focus) {
    for (QAbstractButton* button : matchButtons()) {
        button->setFocusPolicy(button == match ? Qt::StrongFocus : Qt::ClickFocus);
    }
    if (focus) {
        match->setFocus(Qt::TabFocusReason);
        // Scrolls the list so that a match reached by the arrow keys is in view.
        static_cast<QScrollArea*>(scroll_)->ensureWidgetVisible(match, 0, 0);
    }
}

bool WorldClockSearchPanel::eventFilter(QObject* watched, QEvent* event) {
    auto* match = qobject_cast<QAbstractButton*>(watched);
    if (match != nullptr && list_->isAncestorOf(match)) {
        if (event->type() == QEvent::FocusIn) {
            makeCurrent(match, false);  // a click on a match makes it the list's stop too
        } else if (event->type() == QEvent::KeyPress) {
            auto* key = static_cast<QKeyEvent*>(event);
            // The keypad modifier is ignored so that Enter on the numeric keypad counts as a plain
            // key.
            const bool plain = (key->modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier;
            const QList<QAbstractButton*> buttons = matchButtons();
            const int at = static_cast<int>(buttons.indexOf(match));
            if (plain && (key->key() == Qt::Key_Up || key->key() == Qt::Key_Down)) {
                // The walk stops at both ends instead of wrapping: with three matches, Up from 0
                // stays at 0 and Down from 2 stays at 2.
                const int next = std::clamp(at + (key->key() == Qt::Key_Down ? 1 : -1), 0,
                                            static_cast<int>(buttons.size()) - 1);
                makeCurrent(buttons[next], true);
                // Consumed, since QAbstractButton has its own handling of the arrow keys and would
                // move the focus a second time.
                return true;
            }
            // Repeats are left out so that holding Return does not click again and again. Space
            // needs no case here, as QAbstractButton presses on it by itself.
            if (plain && !key->isAutoRepeat() && (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter)) {
                match->click();
                return true;
            }
        }
    }
    return QFrame::eventFilter(watched, event);
}

void WorldClockSearchPanel::keyPressEvent(QKeyEvent* event) {
    // The field does not use Escape, so the key travels up to the panel from there as well as from
    // a match.
    if (event->key() == Qt::Key_Escape) {
        hide();
        return;
    }
    QFrame::keyPressEvent(event);
}

// Escape, leaving the window and the editor's own closing all end in a hide, so one signal from
// here covers them.
void WorldClockSearchPanel::hideEvent(QHideEvent* event) {
    QFrame::hideEvent(event);
    emit dismissed();
}

// The mask follows the size, which changes when the list gives way to the empty line. It is made
// of whole pixels; the smooth edge comes from the border drawn in paintEvent().
void WorldClockSearchPanel::resizeEvent(QResizeEvent* event) {
    QFrame::resizeEvent(event);
    QPainterPath shape;
    shape.addRoundedRect(QRectF(rect()), searchPanelRadius, searchPanelRadius);
    setMask(QRegion(shape.toFillPolygon().toPolygon()));
}

void WorldClockSearchPanel::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.fillRect(rect(), chromeBackground(environment_.theme));
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath border;
    // Moved in by half a pixel so that the one-pixel pen falls on whole pixels inside the window.
    border.addRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), searchPanelRadius, searchPanelRadius);
    painter.setPen(QPen(environment_.theme.pbrd, 1));
    painter.drawPath(border);
}

// --- the editor

WorldClocksEditor::WorldClocksEditor(AppState& state, WorldClockSource catalogue,
                                     const ViewEnvironment& environment, QWidget* parent)
    : QWidget(parent), state_(state), catalogue_(std::move(catalogue)), environment_(environment) {
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);

    auto* buttons = new QWidget(this);
    auto* buttonRow = new QHBoxLayout(buttons);
    buttonRow->setContentsMargins(0, 0, 0, 0);
    buttonRow->setSpacing(6);
    reset_ = new settings::PillButton(settingstexts::reset(), environment, buttons);
    reset_->setToolTip(settingstexts::resetHelp());
    reset_->setAccessibleDescription(settingstexts::resetHelp());
    connect(reset_, &QAbstractButton::clicked, this, &WorldClocksEditor::reset);
    add_ = new settings::PillButton(settingstexts::addCity(), environment, buttons);
    connect(add_, &QAbstractButton::clicked, this, &WorldClocksEditor::startAdding);
    buttonRow->addWidget(reset_);
    buttonRow->addWidget(add_);
    header_ = new settings::SettingRow(settingstexts::worldClocks(), worldclocks::description(state.prefs()), buttons,
                                       environment, this);
    column->addWidget(header_);
    rows_ = new QVBoxLayout;
    rows_->setContentsMargins(0, 0, 0, 0);
    rows_->setSpacing(0);
    column->addLayout(rows_);

    // Edits made elsewhere arrive here as well as the editor's own. An open search is computed
    // again too, because the catalogue leaves out cities that are already chosen.
    connect(&state_, &AppState::prefsChanged, this, [this] {
        refresh();
        if (adding_) {
            refreshMatches();
        }
    });
    refresh();
}

void WorldClocksEditor::setEnvironment(const ViewEnvironment& environment) {
    // refresh() rebuilds every row, so an unchanged environment is not worth the work.
    if (environment == environment_) {
        return;
    }
    environment_ = environment;
    refresh();
}

// The chosen cities go along with the query so that the search can skip them. Without a search
// callback there are no matches.
std::vector<WorldClockCity> WorldClocksEditor::matches() const {
    if (!catalogue_.search) {
        return {};
    }
    return catalogue_.search(query_, worldclocks::chosen(state_.prefs(), catalogue_), worldclocks::searchLimit);
}

void WorldClocksEditor::reset() { worldclocks::reset(state_); }

void WorldClocksEditor::startAdding() {
    // The query is cleared before opening, so the search starts from an empty field. If the
    // popover is already open, setAdding() does nothing and this call alone resets the matches.
    setQuery(QString());
    setAdding(true);
}

void WorldClocksEditor::add(const WorldClockCity& city) {
    // The popover closes only if the city was added; when the list is full or already has the
    // city, it stays open.
    if (worldclocks::add(state_, catalogue_, city)) {
        setAdding(false);
    }
}

void WorldClocksEditor::addFirstMatch() {
    // Searches again with the current query instead of asking the panel, and Return does nothing
    // when there is no match.
    const std::vector<WorldClockCity> found = matches();
    if (!found.empty()) {
        add(found.front());
    }
}

void WorldClocksEditor::remove(const WorldClockCity& city) { worldclocks::remove(state_, catalogue_, city); }

void WorldClocksEditor::setQuery(const QString& query) {
    query_ = query;
    // Typing arrives here through textEdited with the field already up to date; setting the same
    // text again would send the cursor to the end. setText does not emit textEdited, so no loop
    // arises.
    if (panel_ && panel_->field()->text() != query) {
        panel_->field()->setText(query);
    }
    if (adding_) {
        refreshMatches();
    }
}

QStringList WorldClocksEditor::cityNames() const {
    QStringList names;
    for (int i = 0; i < rows_->count(); ++i) {
        if (QWidget* row = rows_->itemAt(i)->widget()) {
            names.push_back(row->objectName());
        }
    }
    return names;
}

// Opens or closes the popover, with adding_ as the record of which it is. A call that changes
// nothing returns at once.
void WorldClocksEditor::setAdding(bool adding) {
    if (adding_ == adding) {
        return;
    }
    adding_ = adding;
    if (!adding) {
        if (panel_) {
            // Hiding emits dismissed, which sets adding_ to false once more and does no harm.
            panel_->hide();
        }
        return;
    }
    // Made at the first opening and used again after that, so the signals are connected only once.
    if (!panel_) {
        panel_ = new WorldClockSearchPanel(environment_, this);
        connect(panel_->field(), &QLineEdit::textEdited, this, [this](const QString& text) { setQuery(text); });
        connect(panel_, &WorldClockSearchPanel::submitted, this, &WorldClocksEditor::addFirstMatch);
        connect(panel_, &WorldClockSearchPanel::picked, this, &WorldClocksEditor::add);
        // Sets the flag directly, since the panel is already being hidden when this signal comes.
        connect(panel_, &WorldClockSearchPanel::dismissed, this, [this] { adding_ = false; });
    }
    panel_->setEnvironment(environment_);
    // The query may have been set while there was no panel, so the field is brought up to date
    // here.
    panel_->field()->setText(query_);
    // Must precede the placement below, which uses the size that showMatches() settles.
    refreshMatches();
    // The panel is a window of its own and is moved in screen coordinates, so the button's corner
    // is mapped to them.
    const QRect button(add_->mapToGlobal(QPoint(0, 0)), add_->size());
    panel_->move(popupFrame(button, panel_->size(), add_->screen()->availableGeometry(), 4).topLeft());
    panel_->show();
    // Activated after being shown, and only then given the focus, so that typing goes straight
    // into the field.
    panel_->activateWindow();
    panel_->field()->setFocus();
}

void WorldClocksEditor::refreshMatches() {
    if (!panel_) {
        return;
    }
    panel_->showMatches(matches(), [this](const QString& zone) { return worldclocks::zoneLabel(zone, catalogue_); });
}

// Brings the whole block in line with the preferences and the environment. It can run at any time,
// as it starts by reading both and replaces all the rows.
void WorldClocksEditor::refresh() {
    const Prefs& prefs = state_.prefs();
    header_->setDesc(worldclocks::description(prefs));
    header_->setEnvironment(environment_);
    reset_->setEnvironment(environment_);
    add_->setEnvironment(environment_);
    reset_->setVisible(worldclocks::showsReset(prefs));
    add_->setEnabled(worldclocks::canAdd(prefs, catalogue_));
    add_->setDimmed(worldclocks::addDimmed(prefs));
    // takeAt() returns null once the layout is empty, which ends the loop. Only widgets are ever
    // added to rows_, so each item has one.
    while (QLayoutItem* item = rows_->takeAt(0)) {
        // A row may hold the remove button whose click led here: it goes once that is over.
        item->widget()->hide();
        item->widget()->deleteLater();
        delete item;
    }
    for (const WorldClockCity& city : worldclocks::chosen(prefs, catalogue_)) {
        // The callback keeps its own copy of the city, as the list looped over is temporary. The
        // zone label is worked out for the present moment and stays as it is until the next
        // refresh.
        rows_->addWidget(new CityRow(city, worldclocks::zoneLabel(city.timeZone, catalogue_), environment_,
                                     [this, city] { remove(city); }, this));
    }
}

}  // namespace kestrevane
