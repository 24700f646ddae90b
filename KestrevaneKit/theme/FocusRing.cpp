#include "theme/FocusRing.h"

#include "core/Luminance.h"
#include "theme/Chrome.h"

#include <QAbstractButton>
#include <QAbstractScrollArea>
#include <QApplication>
#include <QKeyEvent>
#include <QPainter>
#include <QPainterPath>

#include <algorithm>

namespace kestrevane {

namespace {

constexpr double defaultRadius = 6;

double radiusOf(const QWidget* control) {
    const QVariant radius = control->property("focusRingRadius");
    return radius.isValid() ? radius.toDouble() : defaultRadius;
}

// The painted ring: a rounded outline `FocusRing::outset` outside the control's frame.
class RingView : public QWidget {
public:
    explicit RingView(QWidget* parent) : QWidget(parent) {
        setAttribute(Qt::WA_TransparentForMouseEvents);
        setAttribute(Qt::WA_TranslucentBackground);
        setFocusPolicy(Qt::NoFocus);
    }
    void setLook(const QColor& colour, double radius) {
        colour_ = colour;
        radius_ = radius;
        update();
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        const double half = FocusRing::stroke / 2;
        painter.setPen(QPen(colour_, FocusRing::stroke));
        painter.setBrush(Qt::NoBrush);
        const double radius = radius_ + FocusRing::outset - half;
        painter.drawRoundedRect(QRectF(rect()).adjusted(half, half, -half, -half), radius, radius);
    }

private:
    QColor colour_;
    double radius_ = defaultRadius;
};

// Whether `widget` is the content a scroll area scrolls: a ring drawn in it scrolls and clips with
// the control; one drawn above it would not.
bool isScrolledContent(const QWidget* widget) {
    const QWidget* viewport = widget->parentWidget();
    const auto* area = viewport != nullptr ? qobject_cast<const QAbstractScrollArea*>(viewport->parentWidget()) : nullptr;
    return area != nullptr && area->viewport() == viewport;
}

} // namespace

QColor focusRingColor(const Theme& theme, const QColor& fill) {
    constexpr double enough = 3.0;
    // The grounds a ring lies on: the panels' colour and the windows' own.
    const QColor grounds[] = {theme.panel.toRgb(), chromeBackground(theme)};
    const auto againstWindow = [&grounds](const QColor& colour) {
        double least = contrastRatio(colour, grounds[0]);
        for (const QColor& ground : grounds) {
            least = std::min(least, contrastRatio(colour, ground));
        }
        return least;
    };
    // The accent, opaque; where it stands out from the window by less than 3:1 (a light accent in
    // light, a dark one in dark), drawn toward the text colour until it does.
    const QColor accent = theme.accent.toRgb();
    const QColor text = theme.text.toRgb();
    QColor colour = accent;
    for (int step = 1; step <= 20 && againstWindow(colour) < enough; ++step) {
        const float t = static_cast<float>(step) / 20.0f;
        const auto mix = [t](float from, float to) { return from + (to - from) * t; };
        colour = QColor::fromRgbF(mix(accent.redF(), text.redF()), mix(accent.greenF(), text.greenF()),
                                  mix(accent.blueF(), text.blueF()));
    }
    if (!fill.isValid()) {
        return colour;
    }
    // Around a control filled with a colour like the ring's (a selected segment is filled with the
    // accent itself), whichever of the ring and the text colour stands out more from that fill.
    const double ringContrast = contrastRatio(colour, fill);
    return ringContrast >= enough || ringContrast >= contrastRatio(text, fill) ? colour : text;
}

FocusRing::FocusRing(QWidget* root, const ViewEnvironment& environment)
    : QObject(root), root_(root), environment_(environment) {
    connect(qApp, &QApplication::focusChanged, this, [this](QWidget*, QWidget* now) { focusMoved(now); });
    // Clicks inside the window put the ring away (seen before the control takes them).
    qApp->installEventFilter(this);
}

FocusRing::~FocusRing() {
    if (qApp != nullptr) {
        qApp->removeEventFilter(this);
    }
    release();
}

void FocusRing::setEnvironment(const ViewEnvironment& environment) {
    environment_ = environment;
    place();
}

QWidget* FocusRing::target() const { return target_; }

QWidget* FocusRing::ringView() const { return view_; }

void FocusRing::focusMoved(QWidget* now) {
    // A view that holds the focus without being a control the keyboard stops at (a panel's
    // content, given the focus as the panel opens) has no ring.
    const bool inside = now != nullptr && (now == root_ || root_->isAncestorOf(now)) && now->focusPolicy() != Qt::NoFocus;
    // Qt marks the window when the focus moved by a key (Tab) and clears the mark on a click.
    if (inside && now->window()->testAttribute(Qt::WA_KeyboardFocusChange)) {
        follow(now);
    } else if (target_ != nullptr) {
        release();
    }
}

void FocusRing::follow(QWidget* control) {
    if (control != target_) {
        release();
        target_ = control;
        control->installEventFilter(this);
    }
    place();
}

QWidget* FocusRing::hostFor(const QWidget* control) const {
    // The control's parent, unless the ring would pass its edge there (a control flush with its
    // parent's side): then the nearest ancestor that holds the whole ring, up to the content of a
    // scroll area or the window's root.
    QWidget* host = control->parentWidget();
    QRect ring = control->geometry().adjusted(-outset, -outset, outset, outset);
    while (!host->rect().contains(ring) && host != root_ && !isScrolledContent(host) && host->parentWidget() != nullptr) {
        ring.translate(host->pos());
        host = host->parentWidget();
    }
    return host;
}

void FocusRing::release() {
    if (target_ != nullptr) {
        target_->removeEventFilter(this);
    }
    target_ = nullptr;
    if (view_ != nullptr) {
        view_->hide();
    }
}

void FocusRing::place() {
    if (target_ == nullptr || !target_->isVisible() || target_->parentWidget() == nullptr) {
        if (view_ != nullptr) {
            view_->hide();
        }
        return;
    }
    QWidget* host = hostFor(target_);
    if (view_ == nullptr || view_->parentWidget() != host) {
        delete view_;
        view_ = new RingView(host);
    }
    const QVariant fill = target_->property("focusRingFill");
    static_cast<RingView*>(view_.data())->setLook(
        focusRingColor(environment_.theme, fill.isValid() ? fill.value<QColor>() : QColor()), radiusOf(target_));
    const QRect frame(target_->mapTo(host, QPoint(0, 0)), target_->size());
    view_->setGeometry(frame.adjusted(-outset, -outset, outset, outset));
    view_->show();
    view_->raise();
}

void FocusRing::tabbedInPlace() {
    // Tab that leaves the focus where it was (the window's one control, focused by a click) sets
    // no mark and moves nothing: it still asks for the ring.
    QWidget* now = QApplication::focusWidget();
    if (now != nullptr && now != target_ && root_->isAncestorOf(now) && (now->focusPolicy() & Qt::TabFocus) != 0) {
        now->window()->setAttribute(Qt::WA_KeyboardFocusChange);
        follow(now);
    }
}

bool FocusRing::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::KeyPress && watched->isWidgetType() &&
        static_cast<QWidget*>(watched)->window() == root_->window()) {
        const auto* key = static_cast<QKeyEvent*>(event);
        if ((key->key() == Qt::Key_Tab || key->key() == Qt::Key_Backtab) &&
            !(key->modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier))) {
            // Looked at once the key has moved the focus (or not).
            QMetaObject::invokeMethod(this, &FocusRing::tabbedInPlace, Qt::QueuedConnection);
        }
    }
    if (event->type() == QEvent::MouseButtonPress && watched->isWidgetType()) {
        // A click in the window puts the ring away until the keyboard moves the focus again.
        auto* widget = static_cast<QWidget*>(watched);
        if (widget == root_ || root_->isAncestorOf(widget)) {
            root_->window()->setAttribute(Qt::WA_KeyboardFocusChange, false);
            release();
        }
    } else if ((event->type() == QEvent::Move || event->type() == QEvent::Resize) && target_ != nullptr &&
               watched != target_ && watched->isWidgetType() && static_cast<QWidget*>(watched)->isAncestorOf(target_)) {
        place(); // an ancestor moved or took another size: the ring may lie above it, or fit again in it
    } else if (watched == target_) {
        switch (event->type()) {
        case QEvent::Move:
        case QEvent::Resize:
        case QEvent::Show:
        case QEvent::Hide:
        case QEvent::DynamicPropertyChange:  // its fill changed (a segment was selected)
        case QEvent::ParentChange:
            if (event->type() == QEvent::ParentChange) {
                follow(target_);
            } else {
                place();
            }
            break;
        case QEvent::KeyPress: {
            // Return and Enter press a focused button as Space does.
            auto* key = static_cast<QKeyEvent*>(event);
            auto* button = qobject_cast<QAbstractButton*>(target_);
            if (button != nullptr && button->isEnabled() && !key->isAutoRepeat() &&
                (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) &&
                (key->modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier) {
                button->click();
                return true;
            }
            break;
        }
        default:
            break;
        }
    }
    return QObject::eventFilter(watched, event);
}

} // namespace kestrevane
