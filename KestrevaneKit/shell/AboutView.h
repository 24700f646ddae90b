#pragma once
// The About window's content: the mark, name, version line, description, tagline, and a row with
// Support, Privacy (the privacy statement as a window-modal sheet) and OK (closes the window). It
// opens with the keyboard on OK; the theme's ring shows the button the keyboard is on.
#include "core/BundleInfo.h"
#include "theme/ViewEnvironment.h"

#include <QPointer>
#include <QWidget>

#include <functional>

#include <QDialog>
class QLabel;

namespace kestrevane {

class AddressOpener;
class AppIconView;
class CaptionButton;
class FocusRing;
class PillButton;

class AboutView : public QWidget, public EnvironmentAware {
    Q_OBJECT
public:
    static constexpr QSize fixedSize{400, 480};

    AboutView(const ViewEnvironment& environment, AddressOpener& opener, std::function<void()> onClose,
              const BundleInfo& info = BundleInfo::main(), QWidget* parent = nullptr);

    void setEnvironment(const ViewEnvironment& environment) override;
    // Puts the keyboard on OK, as the window opens.
    void focusDefault();

    // Shows the privacy statement as a sheet over this view's window (a new one each time).
    void showPrivacy();
    QDialog* privacySheet() const { return privacySheet_; }
    bool showingPrivacy() const { return privacySheet_ != nullptr && privacySheet_->isVisible(); }

    // For tests and the harness: the action row's buttons (Support is null without a destination).
    CaptionButton* supportButton() const { return support_; }
    CaptionButton* privacyButton() const { return privacy_; }
    PillButton* okButton() const { return ok_; }

protected:
    void paintEvent(QPaintEvent* event) override;
    // Return and Enter press the focused button (OK when none is), Escape closes the window.
    void keyPressEvent(QKeyEvent* event) override;

private:
    ViewEnvironment environment_;
    BundleInfo info_;
    AddressOpener& opener_;
    std::function<void()> onClose_;
    AppIconView* icon_;
    QLabel* name_;
    QLabel* version_;
    QLabel* description_;
    QLabel* tagline_;
    CaptionButton* support_ = nullptr;
    CaptionButton* privacy_;
    PillButton* ok_;
    QPointer<QDialog> privacySheet_;
    FocusRing* focusRing_;
};

}  // namespace kestrevane
