#pragma once
// The frame inside the panel window: the content in a vertical scroll area and, for every module
// but the app menu, a 26 high control row with "Reset size", "Close" and the corner resize handle,
// all on the theme's panel colour with rounded corners. The scroll area is no stop of the keyboard's
// own: Tab goes through the content's controls, then "Reset size" and "Close", and the theme's
// focus ring shows which one holds the focus, where Space, Return and Enter press a button.
#include "panels/ViewportCallbacks.h"
#include "theme/PanelCallbacks.h"
#include "theme/ViewEnvironment.h"

#include <QWidget>

class QPushButton;
class QScrollArea;

namespace kestrevane {

class FocusRing;
class PanelResizeHandle;

// The radius of the panel's rounded corners: the viewport fills it and the window is cut to it.
inline constexpr double panelCornerRadius = 10;

class PanelViewport : public QWidget {
    Q_OBJECT
public:
    // Takes ownership of `content`.
    PanelViewport(QWidget* content, const ViewEnvironment& environment, bool showsControls,
                  ViewportCallbacks callbacks, QWidget* parent = nullptr);

    QWidget* content() const { return content_; }
    QScrollArea* scrollArea() const { return scroll_; }
    PanelResizeHandle* resizeHandle() const { return handle_; }
    QPushButton* resetButton() const { return reset_; }
    QPushButton* closeButton() const { return close_; }
    FocusRing* focusRing() const { return focusRing_; }

    // Gives the keyboard focus to the content itself, no control of it: the panel opens with none
    // focused (so no key presses a control the user can't see is focused), the first Tab goes to
    // its first control, and keys no control takes scroll the content. A screen reader names what
    // is focused by `title`, the panel's.
    void focusContent(const QString& title);

protected:
    void paintEvent(QPaintEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void fitContent();
    int contentHeight(int width) const;

    ViewEnvironment environment_;
    ViewportCallbacks callbacks_;
    QWidget* content_;
    QScrollArea* scroll_;
    PanelResizeHandle* handle_ = nullptr;
    QPushButton* reset_ = nullptr;
    QPushButton* close_ = nullptr;
    FocusRing* focusRing_ = nullptr;
};

} // namespace kestrevane
