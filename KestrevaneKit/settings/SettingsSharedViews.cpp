/*
 * Supplies the labels, rows, buttons and scrolling frame that settings pages are built from. The
 * widgets keep a copy of the environment or style themselves from it at once, and setEnvironment
 * brings in a new one. The buttons paint themselves from that copy plus their hover state, and
 * their size hints measure the same fonts that they draw with. A page calls makeScrollingPage
 * first, fills the column it hands back, then calls styleScrollBars.
 */
#include "settings/SettingsSharedViews.h"

#include "theme/ChoiceButton.h"

#include <QAccessibleWidget>
#include <QEnterEvent>
#include <QFontMetricsF>
#include <QHBoxLayout>
#include <QPainter>
#include <QPainterPath>
#include <QScrollArea>
#include <QScrollBar>
#include <QVBoxLayout>

#include <cmath>

namespace kestrevane::settings {

QLabel* makeLabel(const QString& text, QWidget* parent, bool wrap) {
    auto* label = new QLabel(text, parent);
    // Plain text shows any markup in the string literally instead of letting QLabel detect rich
    // text.
    label->setTextFormat(Qt::PlainText);
    label->setWordWrap(wrap);
    if (wrap) {
        // Minimum makes the size hint the smallest height, so a layout can't squeeze a wrapped
        // label below it.
        label->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Minimum);
    }
    return label;
}

void styleLabel(QLabel* label, const QFont& font, const QColor& color) {
    label->setFont(font);
    // Starts from the label's own palette so that the other colour roles survive.
    QPalette palette = label->palette();
    palette.setColor(QPalette::WindowText, color);
    palette.setColor(QPalette::Text, color);
    label->setPalette(palette);
}

QColor faded(QColor color, double opacity) {
    // Scales the alpha already there: a colour at 0.5 faded by 0.45 ends at 0.225.
    color.setAlphaF(color.alphaF() * opacity);
    return color;
}

QColor neutralFill(double opacity) { return QColor::fromRgbF(128 / 255.0, 128 / 255.0, 145 / 255.0, opacity); }

// --- TabTitle

namespace {

// Screen readers hear page headings as headings.
QAccessibleInterface* headingFactory(const QString& className, QObject* object) {
    // The widget check makes the cast below valid. Returning null leaves every other class to the
    // remaining accessibility factories.
    if (object != nullptr && object->isWidgetType() &&
        className == QLatin1String(TabTitle::staticMetaObject.className())) {
        return new QAccessibleWidget(static_cast<QWidget*>(object), QAccessible::Heading);
    }
    return nullptr;
}

} // namespace

TabTitle::TabTitle(const QString& text, const ViewEnvironment& environment, QWidget* parent) : QLabel(parent) {
    // A function-local static installs the factory once per process, when the first title is
    // built; a plain call would add it again for each title.
    static const bool installed = [] {
        QAccessible::installFactory(headingFactory);
        return true;
    }();
    Q_UNUSED(installed);
    setText(text);
    setTextFormat(Qt::PlainText);
    setContentsMargins(0, 0, 0, 6);
    setAccessibleName(text);
    setEnvironment(environment);
}

void TabTitle::setEnvironment(const ViewEnvironment& environment) {
    styleLabel(this, environment.fonts.label(15, QFont::DemiBold), environment.theme.text);
}

// --- SettingRow

SettingRow::SettingRow(const QString& key, const std::optional<QString>& desc, QWidget* control,
                       const ViewEnvironment& environment, QWidget* parent)
    : QWidget(parent), control_(control), environment_(environment) {
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 9, 0, 9);
    row->setSpacing(12);
    auto* texts = new QVBoxLayout;
    texts->setSpacing(1);
    texts->setContentsMargins(0, 0, 0, 0);
    key_ = makeLabel(key, this);
    desc_ = makeLabel(desc.value_or(QString()), this, true);
    // A hidden label takes no room in the layout, so a row without a description is only as tall
    // as its key or control.
    desc_->setVisible(desc.has_value());
    texts->addWidget(key_);
    texts->addWidget(desc_);
    row->addLayout(texts, 1);
    // A row may have no control. When there is one, the row becomes its parent and so owns it.
    if (control_ != nullptr) {
        control_->setParent(this);
        row->addWidget(control_, 0, Qt::AlignVCenter | Qt::AlignRight);
    }
    setAccessibleName(key);
    restyle();
}

std::optional<QString> SettingRow::desc() const {
    // isVisibleTo asks whether the label would show once the row does; isVisible would be false
    // for a row not yet on screen. An empty but present description comes back as an empty text,
    // not as none.
    return desc_->isVisibleTo(const_cast<SettingRow*>(this)) ? std::optional<QString>(desc_->text()) : std::nullopt;
}

// The warning flag is replaced on each call, and restyle must follow because both the colour and
// the accessible description depend on what was just set.
void SettingRow::setDesc(const std::optional<QString>& desc, bool descWarns) {
    desc_->setText(desc.value_or(QString()));
    desc_->setVisible(desc.has_value());
    descWarns_ = descWarns;
    restyle();
}

void SettingRow::setEnvironment(const ViewEnvironment& environment) {
    environment_ = environment;
    restyle();
}

void SettingRow::restyle() {
    const Theme& t = environment_.theme;
    styleLabel(key_, environment_.fonts.label(12.5, QFont::Medium), t.text);
    styleLabel(desc_, environment_.fonts.label(10.5), descWarns_ ? t.warn : t.sub);
    setAccessibleDescription(desc_->isVisibleTo(this) ? desc_->text() : QString());
    update();
}

void SettingRow::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    // The separator is the bottom pixel row: in a row 40 high it covers y from 39 to 40, inside
    // the 9-pixel margin.
    painter.fillRect(QRectF(0, height() - 1, width(), 1), environment_.theme.hair);
}

// --- PillButton

PillButton::PillButton(const QString& title, const ViewEnvironment& environment, QWidget* parent)
    : QAbstractButton(parent), environment_(environment) {
    setText(title);
    setAccessibleName(title);
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::TabFocus);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
}

void PillButton::setEnvironment(const ViewEnvironment& environment) {
    environment_ = environment;
    // The size hint depends on the environment's font, so the layout has to ask for it again.
    updateGeometry();
    update();
}

// Changes the look only; the button stays enabled and clickable unless the caller disables it.
void PillButton::setDimmed(bool dimmed) {
    dimmed_ = dimmed;
    update();
}

// Hides QWidget::font(), so sizeHint and paintEvent share this font and the widget's own is unused
// there.
QFont PillButton::font() const { return environment_.fonts.label(11, QFont::Medium); }

QSize PillButton::sizeHint() const {
    const QFontMetricsF metrics(font());
    // Leaves 11 pixels at each side and 4 above and below the centred text: an advance of 60.2
    // gives a width of 83.
    return QSize(static_cast<int>(std::ceil(metrics.horizontalAdvance(text()) + 22)),
                 static_cast<int>(std::ceil(metrics.height() + 8)));
}

void PillButton::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    if (dimmed_) {
        painter.setOpacity(0.4);
    }
    QPainterPath shape;
    shape.addRoundedRect(QRectF(rect()), 6, 6);
    // A disabled button shows no hover fill, even though hover_ is still tracked.
    painter.fillPath(shape, hover_ && isEnabled() ? neutralFill(0.25) : environment_.theme.tile);
    painter.setFont(font());
    painter.setPen(environment_.theme.text);
    painter.drawText(QRectF(rect()), Qt::AlignCenter, text());
}

void PillButton::enterEvent(QEnterEvent* event) {
    hover_ = true;
    update();
    QAbstractButton::enterEvent(event);
}

void PillButton::leaveEvent(QEvent* event) {
    hover_ = false;
    update();
    QAbstractButton::leaveEvent(event);
}

// --- RailTab

RailTab::RailTab(const QString& title, const QColor& dot, const ViewEnvironment& environment, QWidget* parent)
    : QAbstractButton(parent), dot_(dot), environment_(environment) {
    setText(title);
    setAccessibleName(title);
    makeChoiceButton(this);
    setFocusPolicy(Qt::TabFocus);
    // Matches the corner radius of the fill in paintEvent; change both together.
    setProperty("focusRingRadius", 7);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
}

void RailTab::setEnvironment(const ViewEnvironment& environment) {
    environment_ = environment;
    update();
}

void RailTab::setDot(const QColor& dot) {
    dot_ = dot;
    update();
}

void RailTab::setSelected(bool selected) { setChoiceChecked(this, selected); }

// Selection outranks hover, so a selected tab stays at 0.22 under the pointer. Zero means that no
// fill is painted.
double RailTab::fillOpacity() const {
    if (isChecked()) {
        return 0.22;
    }
    return hover_ ? 0.16 : 0;
}

QSize RailTab::sizeHint() const {
    const QFontMetricsF metrics(environment_.fonts.label(12, QFont::Medium));
    // Dot 6, gap 8 and two side margins of 9 add up to 32 pixels beside the text. paintEvent uses
    // the same figures: its text starts at x = 23 and stops 9 short of the right edge.
    return QSize(static_cast<int>(std::ceil(6 + 8 + metrics.horizontalAdvance(text()) + 18)),
                 static_cast<int>(std::ceil(metrics.height() + 12)));
}

void RailTab::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF area(rect());
    if (const double opacity = fillOpacity(); opacity > 0) {
        QPainterPath shape;
        shape.addRoundedRect(area, 7, 7);
        painter.fillPath(shape, neutralFill(opacity));
    }
    painter.setPen(Qt::NoPen);
    painter.setBrush(dot_);
    // Centred vertically: in a tab 28 high the middle is 14 and the dot spans y 11 to 17.
    painter.drawEllipse(QRectF(9, area.center().y() - 3, 6, 6));
    painter.setFont(environment_.fonts.label(12, QFont::Medium));
    painter.setPen(environment_.theme.text);
    painter.drawText(area.adjusted(9 + 6 + 8, 0, -9, 0), Qt::AlignVCenter | Qt::AlignLeft, text());
}

void RailTab::enterEvent(QEnterEvent* event) {
    hover_ = true;
    update();
    QAbstractButton::enterEvent(event);
}

void RailTab::leaveEvent(QEvent* event) {
    hover_ = false;
    update();
    QAbstractButton::leaveEvent(event);
}

// --- pages

QWidget* makeScrollingPage(QWidget* page, double spacing, QVBoxLayout** column) {
    // Builds page, scroll area, content widget and column in that order. `column` must not be
    // null: it receives the inner layout, whose margins a caller may reset, while the scroll area
    // is returned.
    auto* outer = new QVBoxLayout(page);
    outer->setContentsMargins(0, 0, 0, 0);
    auto* scroll = new QScrollArea(page);
    // Tab goes to the controls inside; the scroll area itself draws nothing to focus on.
    scroll->setFocusPolicy(Qt::NoFocus);
    scroll->setFrameShape(QFrame::NoFrame);
    // The content follows the viewport's width, which suits the horizontal bar being switched off;
    // only the height scrolls.
    scroll->setWidgetResizable(true);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    scroll->viewport()->setAutoFillBackground(false);
    scroll->setAutoFillBackground(false);
    auto* content = new QWidget;
    content->setAutoFillBackground(false);
    auto* layout = new QVBoxLayout(content);
    layout->setContentsMargins(18, 16, 18, 16);
    layout->setSpacing(static_cast<int>(spacing));
    scroll->setWidget(content);
    content->setAutoFillBackground(false); // setWidget turns it on; the window's card shows through
    outer->addWidget(scroll);
    *column = layout;
    return scroll;
}

void styleScrollBars(QWidget* page, const Theme& theme) {
    // Written as #AARRGGBB, which style sheets read with its alpha: an opaque colour faded to 0.45
    // starts with #73.
    const QColor thumb = faded(theme.sub, 0.45);
    const QString sheet =
        QStringLiteral("QScrollBar:vertical { background: transparent; width: 10px; margin: 2px 2px 2px 0; }"
                       "QScrollBar::handle:vertical { background: %1; border-radius: 3px; min-height: 28px; }"
                       "QScrollBar::add-line:vertical, QScrollBar::sub-line:vertical { height: 0; }"
                       "QScrollBar::add-page:vertical, QScrollBar::sub-page:vertical { background: transparent; }")
            .arg(thumb.name(QColor::HexArgb));
    // Reaches bars at any depth, but only those that exist now, so it has to run after the page's
    // contents are built and again when the theme changes.
    for (QScrollBar* bar : page->findChildren<QScrollBar*>()) {
        bar->setStyleSheet(sheet);
    }
}

}  // namespace kestrevane::settings
