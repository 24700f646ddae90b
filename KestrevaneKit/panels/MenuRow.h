#pragma once
// One entry of the app menu: the title at the left, an optional shortcut hint at the right, the
// whole row filling with the accent under the pointer.
#include "theme/ViewEnvironment.h"

#include <QAbstractButton>

#include <optional>

namespace kestrevane {

class MenuRow : public QAbstractButton {
    Q_OBJECT
public:
    MenuRow(const QString& title, std::optional<QString> shortcut, const ViewEnvironment& environment,
            QWidget* parent = nullptr);

    const std::optional<QString>& shortcut() const { return shortcut_; }
    bool isHovered() const { return hovering_; }
    // The colour of the title: the ink on the accent while hovered, the text colour otherwise.
    QColor titleColor() const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;

private:
    QFont rowFont() const;

    std::optional<QString> shortcut_;
    ViewEnvironment environment_;
    bool hovering_ = false;
};

} // namespace kestrevane
