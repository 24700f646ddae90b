#pragma once
// The depth view's project menu: a rounded field in the theme's tile colour with a hairline
// border, the picked name and a chevron, drawn directly with the theme (no style sheet, which
// costs a restyle of the whole panel whenever it is built or moved); the list that opens from it
// follows the theme's palette.
#include "theme/ViewEnvironment.h"

#include <QComboBox>

namespace kestrevane {

class AIProjectPicker : public QComboBox, public EnvironmentAware {
    Q_OBJECT
public:
    AIProjectPicker(const ViewEnvironment& environment, QWidget* parent);
    void setEnvironment(const ViewEnvironment& environment) override;
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void applyTheme();
    ViewEnvironment environment_;
};

} // namespace kestrevane
