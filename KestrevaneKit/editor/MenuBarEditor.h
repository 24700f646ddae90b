#pragma once
// The menu-bar editor: the content of the Settings window's Menu Bar tab. At the top an imitation
// of the top bar (the stage) with the user's visible items, which are dragged along it to reorder,
// dragged off to remove and clicked to open their options; below it the width estimate with the
// "More" menu (presets, one chart style for every chart, reset), the spacing and compact-chart
// controls, the selected item's options, and the palette of every module, whose tiles are dragged
// into the bar or added with a button.
//
// Hosting: `new MenuBarEditor(store, state, parent)` and put it in a layout; it needs nothing else.
// It reads and writes `state` directly (no Apply): every change is saved by the state's debounced
// save and the live strip follows through the state's signals. Theme and fonts always follow the
// state's appearance, skin and accent; from a propagated ViewEnvironment it takes reduce motion
// and reduce transparency.
#include "core/MenuBarChartStyle.h"
#include "core/ModuleID.h"
#include "core/ScreenDescription.h"
#include "editor/EditorDrag.h"
#include "editor/StageGeometry.h"
#include "theme/ViewEnvironment.h"

#include <QPointer>
#include <QTimer>
#include <QWidget>

#include <functional>
#include <map>
#include <optional>
#include <utility>
#include <vector>

class QMenu;
class QScrollArea;
class QVBoxLayout;

namespace kestrevane {

class AppState;
class DragGhost;
class EditorStage;
class MetricStore;
class PaletteTile;
class SpaceSection;

class MenuBarEditor : public QWidget, public EnvironmentAware {
    Q_OBJECT
public:
    MenuBarEditor(MetricStore& store, AppState& state, QWidget* parent = nullptr);
    ~MenuBarEditor() override;

    MetricStore& store() const { return store_; }
    AppState& state() const { return state_; }
    const ViewEnvironment& environment() const { return environment_; }
    void setEnvironment(const ViewEnvironment& environment) override;

    // Where "Reset Menu Bar" takes the screens and the built-in battery answer from; the desktop's
    // screens and the power-supply reader unless set.
    void setSystemSources(std::function<std::vector<ScreenDescription>()> screens,
                          std::function<bool()> hasInternalBattery);
    // A palette drag at a point of the editor drawn in place of the pointer's drag (none: the
    // pointer's own). The Settings window leaves it none.
    void setPreviewDrag(std::optional<std::pair<ModuleID, QPointF>> drag);

    // --- view state
    std::optional<ModuleID> selected() const { return selected_; }
    std::optional<ModuleID> hovered() const { return hovered_; }
    // The preview drag when set, else the pointer's drag, else none.
    std::optional<EditorDrag> currentDrag() const;
    std::optional<int> dropIndex() const;
    stage::BarSlots barSlots() const;
    double previewScale() const;
    double naturalBarWidth() const;
    // Frames in the editor's coordinates.
    QRectF stageFrame() const;
    QRectF rowFrame() const;
    const stage::ItemWidths& itemWidths() const { return widths_; }
    // Whether a reading is waiting to be drawn at the next turn of the event loop (never while hidden:
    // a hidden editor catches up when it is shown).
    bool refreshScheduled() const { return refreshTimer_.isActive(); }
    // Whether the module is one of the visible items.
    bool inBar(ModuleID module) const;

    // --- operations (what the mouse, the menus and the accessibility actions call)
    void trackDrag(const QPointF& location, ModuleID module, EditorDrag::Source source);
    void finishDrag();
    // Ends the pointer's drag without placing or removing anything (the editor hidden, Escape, the
    // pointer's grab lost).
    void cancelDrag();
    // Whether the pointer's drag is still in progress: a widget that started one stops following the
    // pointer once this is false.
    bool dragging() const { return liveDrag_.has_value(); }
    void remove(ModuleID module);
    void moveItem(ModuleID module, int step);
    void select(ModuleID module);
    void toggleSelection(ModuleID module);
    void clearSelection();
    void setHovered(ModuleID module, bool inside);
    void addToEnd(ModuleID module);
    void tapPaletteTile(ModuleID module, bool inBar);
    void resetMenuBar();
    void setSpacing(double value);
    void resetSpacing();
    void setEveryChartStyle(MenuBarChartStyle style);

    // --- parts, for the host's layout and for tests driving them with the mouse
    EditorStage* stageView() const { return stage_; }
    PaletteTile* paletteTile(ModuleID module) const;
    SpaceSection* spaceSection() const { return space_; }
    QWidget* optionsCard() const { return card_; }
    QScrollArea* paletteScroll() const { return scroll_; }

signals:
    void selectionChanged();
    void dragChanged();

protected:
    void resizeEvent(QResizeEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    // Escape closes the open item's options (the keyboard goes back to the item); with none open
    // it goes on to the window.
    void keyPressEvent(QKeyEvent* event) override;

private:
    void connectInputs();
    void scheduleRefresh();
    void refresh();
    void refreshReadings();
    // Measures every module's item again; true when a width changed.
    bool measureItems();
    void restyle();
    void dragMoved();
    void repaintDrag();
    void watchDrag(bool on);
    void rebuildCard();
    void setSelected(std::optional<ModuleID> module);
    // The keyboard's order: the stage's items in the bar's order, the open options right after
    // their item, then the controls under the stage and the palette.
    void orderTabs();

    MetricStore& store_;
    AppState& state_;
    ViewEnvironment environment_;
    std::function<std::vector<ScreenDescription>()> screens_;
    std::function<bool()> hasInternalBattery_;

    std::optional<EditorDrag> liveDrag_;
    std::optional<std::pair<ModuleID, QPointF>> previewDrag_;
    std::optional<ModuleID> selected_;
    std::optional<ModuleID> hovered_;
    std::optional<ModuleID> cardModule_;
    bool cardStale_ = false; // the card must be built again (new theme or fonts)
    bool readingsStale_ = false; // readings arrived while hidden
    // What the stage and the tiles last drew of the drag, and the ghost's last area.
    struct DragLook {
        std::optional<ModuleID> module;
        std::optional<EditorDrag::Source> source;
        std::optional<int> dropIndex;
        friend bool operator==(const DragLook&, const DragLook&) = default;
    };
    DragLook dragLook_;
    QRect ghostArea_;
    stage::ItemWidths widths_{};
    std::vector<ModuleID> visible_;

    QVBoxLayout* root_ = nullptr;
    QWidget* header_ = nullptr;
    EditorStage* stage_ = nullptr;
    SpaceSection* space_ = nullptr;
    QWidget* cardHolder_ = nullptr;
    QWidget* card_ = nullptr;
    std::vector<QPointer<QWidget>> cardStops_; // the card's controls in their Tab order
    QWidget* hairline_ = nullptr;
    QScrollArea* scroll_ = nullptr;
    std::map<ModuleID, PaletteTile*> tiles_;
    DragGhost* ghost_ = nullptr;
    QTimer refreshTimer_;
};

} // namespace kestrevane
