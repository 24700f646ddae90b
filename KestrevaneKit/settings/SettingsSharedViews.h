#pragma once
// The small views every Settings page shares: the page heading (TabTitle), one labelled setting
// with its control (SettingRow), the small capsule button (PillButton) and one entry of the
// window's rail (RailTab), plus the themed text label they are made of.
#include "theme/ViewEnvironment.h"

#include <QAbstractButton>
#include <QLabel>
#include <QWidget>

#include <optional>

class QVBoxLayout;

namespace kestrevane::settings {

// A plain-text label drawn in one colour; `wrap` lets it take as many lines as it needs.
QLabel* makeLabel(const QString& text, QWidget* parent, bool wrap = false);
void styleLabel(QLabel* label, const QFont& font, const QColor& color);
// The colour at `opacity` times its own opacity.
QColor faded(QColor color, double opacity);

// The page heading: 15 pt semibold in the text colour, 6 below it.
class TabTitle : public QLabel, public EnvironmentAware {
    Q_OBJECT
public:
    TabTitle(const QString& text, const ViewEnvironment& environment, QWidget* parent = nullptr);
    void setEnvironment(const ViewEnvironment& environment) override;
};

// One setting: its label, an optional second line (in the warning colour when `descWarns`), a
// flexible gap and the control, padded 9 above and below over a hairline.
class SettingRow : public QWidget, public EnvironmentAware {
    Q_OBJECT
public:
    SettingRow(const QString& key, const std::optional<QString>& desc, QWidget* control,
               const ViewEnvironment& environment, QWidget* parent = nullptr);
    void setDesc(const std::optional<QString>& desc, bool descWarns = false);
    void setEnvironment(const ViewEnvironment& environment) override;

    QString key() const { return key_->text(); }
    std::optional<QString> desc() const;
    bool descWarns() const { return descWarns_; }
    QWidget* control() const { return control_; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void restyle();

    QLabel* key_;
    QLabel* desc_;
    QWidget* control_;
    bool descWarns_ = false;
    ViewEnvironment environment_;
};

// The small capsule button: 11 pt medium on the tile colour, a stronger neutral fill on hover.
class PillButton : public QAbstractButton, public EnvironmentAware {
    Q_OBJECT
public:
    PillButton(const QString& title, const ViewEnvironment& environment, QWidget* parent = nullptr);
    void setEnvironment(const ViewEnvironment& environment) override;
    // Drawn at 0.4 of its opacity.
    void setDimmed(bool dimmed);
    bool isDimmed() const { return dimmed_; }
    bool isHovered() const { return hover_; }
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;

private:
    QFont font() const;

    ViewEnvironment environment_;
    bool hover_ = false;
    bool dimmed_ = false;
};

// One entry of the rail: a dot, the title, and a rounded fill when selected (0.22) or hovered
// (0.16).
class RailTab : public QAbstractButton, public EnvironmentAware {
    Q_OBJECT
public:
    RailTab(const QString& title, const QColor& dot, const ViewEnvironment& environment, QWidget* parent = nullptr);
    void setEnvironment(const ViewEnvironment& environment) override;
    void setDot(const QColor& dot);
    void setSelected(bool selected);
    bool isSelected() const { return isChecked(); }
    bool isHovered() const { return hover_; }
    // The opacity of the neutral fill behind the entry: 0.22 selected, 0.16 hovered, else 0.
    double fillOpacity() const;
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void nextCheckState() override {}

private:
    QColor dot_;
    ViewEnvironment environment_;
    bool hover_ = false;
};

// The neutral fill of rail entries and hovered pills: sRGB (128, 128, 145).
QColor neutralFill(double opacity);

// A page's scrolling column: a vertical scroll area (indicators shown) around a column padded
// 18 left and right and 16 above and below; returns the area and hands back the column.
QWidget* makeScrollingPage(QWidget* page, double spacing, QVBoxLayout** column);
// The page's scroll indicators in the theme's colours: a thin rounded thumb on a clear track.
void styleScrollBars(QWidget* page, const Theme& theme);

}  // namespace kestrevane::settings
