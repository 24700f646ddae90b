/*
 * Decides whether a module needs the helper notice and shows it as a card with a title, a body and
 * a way to get the helper. The constructor builds all the widgets once; apply() then derives their
 * texts and visibility from the status, both at construction and after each setStatus. While the
 * connection is being checked or restored the card shows a spinner, otherwise it shows either a
 * download button or a line of text. The address is fixed for the notice's lifetime, so only the
 * status moves it between these forms.
 */
#include "panels/HelperSetupNotice.h"

#include "core/AddressOpener.h"
#include "core/BundleInfo.h"
#include "panels/PanelTexts.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QVBoxLayout>
#include <QVariantAnimation>

namespace kestrevane {

namespace {

namespace pt = paneltexts;

bool isWaiting(HelperConnectionState state) {
    return state == HelperConnectionState::checking || state == HelperConnectionState::reconnecting;
}

// A small arc turning once a second.
class Spinner : public QWidget {
public:
    Spinner(const QColor& color, QWidget* parent) : QWidget(parent), color_(color) {
        setFixedSize(12, 12);
        auto* turn = new QVariantAnimation(this);
        turn->setStartValue(0.0);
        turn->setEndValue(360.0);
        turn->setDuration(1000);
        // A negative count loops without end, and since 360 and 0 degrees draw the same arc, the
        // restart is not visible.
        turn->setLoopCount(-1);
        connect(turn, &QVariantAnimation::valueChanged, this, [this](const QVariant& value) {
            angle_ = value.toDouble();
            update();
        });
        turn->start();
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(QPen(color_, 1.6, Qt::SolidLine, Qt::RoundCap));
        // Qt counts arc angles in sixteenths of a degree, counterclockwise when positive. The
        // minus sign makes the arc turn clockwise: at 90 degrees the start is -1440. The span is
        // three quarters of a circle, and the 1.5 inset keeps the 1.6 wide pen inside the 12 pixel
        // widget.
        painter.drawArc(QRectF(1.5, 1.5, 9, 9), static_cast<int>(-angle_ * 16), 270 * 16);
    }

private:
    QColor color_;
    double angle_ = 0;
};

QLabel* label(const QFont& font, const QColor& color, QWidget* parent) {
    auto* text = new QLabel(parent);
    text->setFont(font);
    // Plain text keeps Qt from interpreting characters such as < in a text as markup.
    text->setTextFormat(Qt::PlainText);
    text->setWordWrap(true);
    QPalette palette = text->palette();
    palette.setColor(QPalette::WindowText, color);
    text->setPalette(palette);
    return text;
}

} // namespace

bool HelperSetupNotice::isNeeded(ModuleID module, HelperConnectionState state, bool helperRequired) {
    // Three tests must all pass: the helper is required, the module is in the list below, and the
    // state is neither built in nor connected. The GPU module while reconnecting passes; a module
    // missing from the list does not, whatever the state.
    if (!helperRequired) {
        return false;
    }
    switch (module) {
    case ModuleID::gpu:
    case ModuleID::sen:
    case ModuleID::mus:
    case ModuleID::fan:
    case ModuleID::gpuTemp:
    case ModuleID::power:
    case ModuleID::diskIO:
        break;
    default:
        return false;
    }
    return state != HelperConnectionState::builtIn && state != HelperConnectionState::connected;
}

HelperSetupNotice::HelperSetupNotice(const HelperStatus& status, std::optional<QUrl> downloadURL,
                                     const ViewEnvironment& environment, OpenAddress openAddress, QWidget* parent)
    : QWidget(parent), status_(status), downloadURL_(std::move(downloadURL)), environment_(environment),
      openAddress_(std::move(openAddress)) {
    // An empty callback is replaced here, so the click handler can call openAddress_ without
    // testing it.
    if (!openAddress_) {
        openAddress_ = [](const QUrl& url) { DesktopAddressOpener().open(url); };
    }
    const Theme& theme = environment_.theme;
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(12, 12, 12, 12);
    column->setSpacing(7);
    auto* titleRow = new QHBoxLayout;
    titleRow->setSpacing(7);
    spinner_ = new Spinner(theme.sub, this);
    title_ = label(environment_.fonts.label(11.5, QFont::DemiBold), theme.text, this);
    titleRow->addWidget(spinner_);
    titleRow->addWidget(title_, 1);
    column->addLayout(titleRow);
    body_ = label(environment_.fonts.label(10.5), theme.sub, this);
    column->addWidget(body_);

    link_ = new QPushButton(QString::fromUtf8(pt::helperGetLink), this);
    link_->setFlat(true);
    link_->setCursor(Qt::PointingHandCursor);
    link_->setFont(environment_.fonts.label(11, QFont::DemiBold));
    link_->setToolTip(QString::fromUtf8(pt::helperGetHelp));
    // HexArgb keeps the accent's alpha, which the default name() would drop.
    link_->setStyleSheet(QStringLiteral("QPushButton { border: none; padding: 0; text-align: left; color: %1; }")
                             .arg(theme.accent.name(QColor::HexArgb)));
    connect(link_, &QPushButton::clicked, this, [this] {
        // The button is hidden without an address, but a click sent from code still reaches this
        // handler, so the optional is tested before it is read.
        if (downloadURL_) {
            openAddress_(*downloadURL_);
        }
    });
    column->addWidget(link_, 0, Qt::AlignLeft);
    noLink_ = label(environment_.fonts.label(10), theme.sub, this);
    // Without a product page the host is left empty and the two halves of the sentence meet.
    noLink_->setText(QString::fromUtf8(pt::helperNoLinkBefore) + (productPageAddress() ? productPageAddress()->host() : QString()) +
                     QString::fromUtf8(pt::helperNoLinkAfter));
    column->addWidget(noLink_);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    // This comes last because apply() touches the spinner, both labels, the button and the footer,
    // which must exist by then.
    apply();
}

void HelperSetupNotice::setStatus(const HelperStatus& status) {
    status_ = status;
    apply();
}

void HelperSetupNotice::apply() {
    const HelperConnectionState state = status_.state;
    const bool waiting = isWaiting(state);
    spinner_->setVisible(waiting);
    if (waiting) {
        title_->setText(QString::fromUtf8(pt::helperConnecting));
        body_->setText(QString::fromUtf8(pt::helperBodyWaiting));
    } else {
        // An incompatible helper is already there, so the title asks for an update; the other
        // states that are not waiting ask to add it. The body is the same for both.
        title_->setText(QString::fromUtf8(state == HelperConnectionState::incompatible ? pt::helperUpdate
                                                                                       : pt::helperAdd));
        body_->setText(QString::fromUtf8(pt::helperBodyInstall));
    }
    // Outside the waiting states exactly one of these two is shown, depending on the address;
    // while waiting both are hidden.
    link_->setVisible(!waiting && downloadURL_.has_value());
    noLink_->setVisible(!waiting && !downloadURL_.has_value());
}

QString HelperSetupNotice::titleText() const { return title_->text(); }
QString HelperSetupNotice::bodyText() const { return body_->text(); }
// isHidden reports the flag set by apply(), while isVisible would also be false until the notice's
// window is shown. These accessors therefore answer correctly before the first show.
bool HelperSetupNotice::showsSpinner() const { return !spinner_->isHidden(); }
bool HelperSetupNotice::showsLink() const { return !link_->isHidden(); }
QString HelperSetupNotice::footerText() const { return noLink_->isHidden() ? QString() : noLink_->text(); }

void HelperSetupNotice::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath card;
    card.addRoundedRect(QRectF(rect()), 10, 10);
    // The widget paints its own rounded background; the child widgets draw on top of it.
    painter.fillPath(card, environment_.theme.tile);
}

} // namespace kestrevane
