/*
 * Shows the application's icon, name, version and description in a fixed-size page, with buttons
 * for support, privacy and closing. The page does not close itself: OK and the dismiss key both
 * call the onClose callback given by its owner. Links go through the AddressOpener, which is also
 * handed to the privacy sheet. Keys are first translated by dialogKey(), and colours and fonts are
 * applied in setEnvironment(), which also passes the appearance to an open privacy sheet.
 */
#include "shell/AboutView.h"

#include "core/AddressOpener.h"
#include "core/ColorOpacity.h"
#include "core/Luminance.h"
#include "shell/DialogKeys.h"
#include "shell/PrivacyView.h"
#include "shell/SupportContact.h"
#include "shell/WindowButtons.h"
#include "shell/WindowLabels.h"
#include "shell/WindowTexts.h"
#include "theme/FocusRing.h"

#include <QDialog>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QPainter>
#include <QVBoxLayout>

namespace kestrevane {

AboutView::AboutView(const ViewEnvironment& environment, AddressOpener& opener, std::function<void()> onClose,
                     const BundleInfo& info, QWidget* parent)
    : QWidget(parent), environment_(environment), info_(info), opener_(opener), onClose_(std::move(onClose)) {
    setFixedSize(fixedSize);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(28, 28, 28, 28);
    column->setSpacing(14);
    // Paired with the stretch at the end, this centres the content vertically in the fixed height.
    column->addStretch(1);

    icon_ = new AppIconView(70, this);
    column->addWidget(padded(icon_, QMargins(0, 6, 0, 0), this), 0, Qt::AlignHCenter);
    name_ = makeWindowLabel(windowtexts::appName(), this, Qt::AlignHCenter);
    column->addWidget(name_);
    version_ = makeWindowLabel(versionText(info), this, Qt::AlignHCenter);
    column->addWidget(version_);
    description_ = makeWindowLabel(windowtexts::aboutDescription(), this, Qt::AlignHCenter, 300);
    column->addWidget(description_, 0, Qt::AlignHCenter);
    tagline_ = makeWindowLabel(windowtexts::aboutTagline(), this, Qt::AlignHCenter);
    column->addWidget(tagline_);

    auto* actions = new QHBoxLayout;
    actions->setSpacing(12);
    actions->setContentsMargins(0, 2, 0, 0);
    // Without a support destination no button is made, which is why setEnvironment() tests
    // support_ before styling it. The address is copied into the handler because destination ends
    // with this block.
    if (const std::optional<QUrl> destination = supportDestination(info)) {
        support_ = new CaptionButton(windowtexts::support(), this);
        connect(support_, &QAbstractButton::clicked, this, [this, url = *destination] { opener_.open(url); });
        actions->addWidget(support_, 0, Qt::AlignVCenter);
    }
    privacy_ = new CaptionButton(windowtexts::privacy(), this);
    connect(privacy_, &QAbstractButton::clicked, this, &AboutView::showPrivacy);
    actions->addWidget(privacy_, 0, Qt::AlignVCenter);
    ok_ = new PillButton(windowtexts::ok(), this);
    connect(ok_, &QAbstractButton::clicked, this, [this] {
        if (onClose_) {
            onClose_();
        }
    });
    actions->addWidget(ok_, 0, Qt::AlignVCenter);
    column->addLayout(actions);
    column->setAlignment(actions, Qt::AlignHCenter);
    column->addStretch(1);

    focusRing_ = new FocusRing(this, environment);
    // Runs after every widget and the focus ring exist, since it styles them all.
    setEnvironment(environment);
    focusDefault();
}

void AboutView::focusDefault() { ok_->setFocus(Qt::OtherFocusReason); }

void AboutView::keyPressEvent(QKeyEvent* event) {
    auto* focused = qobject_cast<QAbstractButton*>(window()->focusWidget());
    // Only an enabled button inside this view counts, so focus elsewhere in the same window does
    // not change what the keys do here.
    const bool buttonFocused = focused != nullptr && isAncestorOf(focused) && focused->isEnabled();
    switch (dialogKey(event->key(), event->modifiers(), event->isAutoRepeat(), buttonFocused, true)) {
    // Relies on dialogKey() giving this answer only when buttonFocused was true; otherwise focused
    // may be null.
    case DialogKey::pressFocused: focused->click(); break;
    case DialogKey::pressDefault: ok_->click(); break;
    case DialogKey::dismiss:
        if (onClose_) {
            onClose_();
        }
        break;
    // Does nothing but still counts as handled, so the key does not travel on to the parent.
    case DialogKey::held: break;
    // Returns before accept() so that QWidget's default handling decides whether the key goes on
    // to the parent.
    case DialogKey::none: QWidget::keyPressEvent(event); return;
    }
    event->accept();
}

void AboutView::setEnvironment(const ViewEnvironment& environment) {
    environment_ = environment;
    const Theme& t = environment.theme;
    const Fonts& f = environment.fonts;
    icon_->setLook(t.accent, environment.isDark());
    styleWindowLabel(name_, f.label(22, QFont::Bold), t.text);
    styleWindowLabel(version_, f.figure(11.5), t.sub);
    styleWindowLabel(description_, f.label(12), t.sub);
    styleWindowLabel(tagline_, f.label(10.5), withOpacity(t.sub, 0.7));
    if (support_ != nullptr) {
        support_->setLook(f.label(11.5, QFont::Medium), t.sub);
    }
    privacy_->setLook(f.label(11.5, QFont::Medium), t.sub);
    ok_->setStyle(PillStyle{f.label(13, QFont::Medium), inkForFill(t.accent), t.accent, QMargins(22, 6, 22, 6)});
    focusRing_->setEnvironment(environment);
    if (privacySheet_ != nullptr) {
        if (auto* view = privacySheet_->findChild<PrivacyView*>()) {
            view->setAppearance(t.appearance);
        }
    }
    update();
}

// Opens the privacy page as a sheet over this window, closing an earlier one first so that two are
// not shown together.
void AboutView::showPrivacy() {
    if (privacySheet_ != nullptr) {
        privacySheet_->close();
    }
    auto* sheet = new QDialog(window());
    // The sheet deletes itself on closing, and accept() from the view's callback counts as closing
    // too.
    sheet->setAttribute(Qt::WA_DeleteOnClose);
    sheet->setWindowModality(Qt::WindowModal);
    sheet->setWindowTitle(windowtexts::privacyTitle());
    auto* layout = new QVBoxLayout(sheet);
    layout->setContentsMargins(0, 0, 0, 0);
    auto* view = new PrivacyView(environment_.theme.appearance, opener_, [sheet] { sheet->accept(); }, info_, sheet);
    layout->addWidget(view);
    sheet->setFixedSize(PrivacyView::fixedSize);
    privacySheet_ = sheet;
    // open() returns at once, unlike exec(), so the sheet has to live on the heap and its work
    // goes on in the callbacks.
    sheet->open();
}

void AboutView::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    paintWindowBackdrop(painter, QRectF(rect()), environment_.theme);
}

}  // namespace kestrevane
