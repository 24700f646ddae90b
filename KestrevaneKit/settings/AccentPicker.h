#pragma once
// The row of accent swatches: one circle per accent choice in the colour it has for the given
// appearance, the chosen one ringed in the text colour.
#include "core/AccentChoice.h"
#include "core/Appearance.h"
#include "theme/ViewEnvironment.h"

#include <QAbstractButton>
#include <QWidget>

#include <functional>
#include <vector>

namespace kestrevane {

class AccentSwatch : public QAbstractButton {
    Q_OBJECT
public:
    AccentSwatch(AccentChoice choice, QWidget* parent = nullptr);
    AccentChoice choice() const { return choice_; }
    void setLook(const QColor& fill, const QColor& ring, bool dimmed);
    QSize sizeHint() const override { return QSize(24, 24); }

protected:
    void paintEvent(QPaintEvent* event) override;
    bool hitButton(const QPoint& pos) const override;
    void nextCheckState() override {}

private:
    AccentChoice choice_;
    QColor fill_;
    QColor ring_;
    bool dimmed_ = false;
};

class AccentPicker : public QWidget, public EnvironmentAware {
    Q_OBJECT
public:
    AccentPicker(AccentChoice selection, Appearance appearance, const ViewEnvironment& environment,
                 QWidget* parent = nullptr);
    void setSelection(AccentChoice selection);
    void setAppearance(Appearance appearance);
    void setEnvironment(const ViewEnvironment& environment) override;
    // Drawn at 0.4 of its opacity and not reacting (the expressive skin colours each module).
    void setDimmed(bool dimmed);
    AccentChoice selection() const { return selection_; }
    const std::vector<AccentSwatch*>& swatches() const { return swatches_; }

signals:
    // A swatch was pressed.
    void chosen(AccentChoice choice);

private:
    void refresh();

    AccentChoice selection_;
    Appearance appearance_;
    bool dimmed_ = false;
    bool refreshing_ = false;
    ViewEnvironment environment_;
    std::vector<AccentSwatch*> swatches_;
};

}  // namespace kestrevane
