// The stage in the accessibility tree: a container labelled "Menu bar" with one button per
// visible item, in the bar's order (each item's Tab stop: its name, "Shows this item's options",
// focused while the keyboard is on it, selected while its options are open), whose default action
// selects it and whose named actions move it or take it out of the bar.
#include "core/AppState.h"
#include "editor/EditorStage.h"
#include "editor/EditorTexts.h"
#include "editor/MenuBarEditor.h"
#include "editor/StageItemStop.h"

#include <QAccessible>
#include <QAccessibleWidget>

#include <algorithm>

namespace kestrevane {

namespace {

// Holds no state of its own: each answer is read from the Tab stop and its editor at the moment of
// the call, so nothing here has to be updated when the selection or the bar changes.
class StageItemAccessible : public QAccessibleWidget {
public:
    explicit StageItemAccessible(StageItemStop* stop) : QAccessibleWidget(stop, QAccessible::Button) {}

    StageItemStop* stop() const { return static_cast<StageItemStop*>(widget()); }

    QAccessible::State state() const override {
        QAccessible::State s = QAccessibleWidget::state();
        s.focusable = true;
        s.selectable = true;
        // The editor's selection is an optional: with nothing selected the comparison is false for
        // any module, so no separate check is needed.
        s.selected = stop()->editor().selected() == stop()->module();
        return s;
    }
    QStringList actionNames() const override {
        return {pressAction(), QString::fromUtf8(editortexts::moveLeft), QString::fromUtf8(editortexts::moveRight),
                QString::fromUtf8(editortexts::removeAction)};
    }
    // Looks the action up by its name, so the strings compared here must be the ones
    // `actionNames()` hands out. A name that matches none of them does nothing.
    void doAction(const QString& name) override {
        MenuBarEditor& editor = stop()->editor();
        const ModuleID module = stop()->module();
        if (name == pressAction()) {
            editor.select(module);
        } else if (name == QString::fromUtf8(editortexts::moveLeft)) {
            // The step is relative to the bar's order; the editor ignores it when
            // `stage::moveTarget` finds no place to go.
            editor.moveItem(module, -1);
        } else if (name == QString::fromUtf8(editortexts::moveRight)) {
            editor.moveItem(module, 1);
        } else if (name == QString::fromUtf8(editortexts::removeAction)) {
            editor.remove(module);
        }
    }
    QStringList keyBindingsForAction(const QString&) const override { return {}; }
};

// Children are worked out again on every query instead of being stored. The count, `child()` and
// `indexOfChild()` all go through `items()`, so they agree with each other as long as the bar does
// not change between calls.
class StageAccessible : public QAccessibleWidget {
public:
    explicit StageAccessible(EditorStage* stage) : QAccessibleWidget(stage, QAccessible::Grouping) {}

    EditorStage* stage() const { return static_cast<EditorStage*>(widget()); }

    // The items in the bar's order (the ring the focus shows is no child of note).
    std::vector<StageItemStop*> items() const {
        std::vector<StageItemStop*> stops;
        for (const ModuleID module : stage()->editor().state().visibleModules()) {
            // A visible module without a stop is skipped, so indices count stops, not modules, and
            // have no holes.
            if (StageItemStop* stop = stage()->itemStop(module)) {
                stops.push_back(stop);
            }
        }
        return stops;
    }
    int childCount() const override { return static_cast<int>(items().size()); }
    QAccessibleInterface* child(int index) const override {
        const std::vector<StageItemStop*> stops = items();
        if (index < 0 || index >= static_cast<int>(stops.size())) {
            return nullptr;
        }
        return QAccessible::queryAccessibleInterface(stops[static_cast<std::size_t>(index)]);
    }
    int indexOfChild(const QAccessibleInterface* child) const override {
        const std::vector<StageItemStop*> stops = items();
        // A null child becomes a null object, which matches nothing because `items()` holds no
        // null stops; the answer is then -1.
        const auto it = std::find(stops.begin(), stops.end(), child != nullptr ? child->object() : nullptr);
        return it == stops.end() ? -1 : static_cast<int>(it - stops.begin());
    }
    QAccessibleInterface* childAt(int x, int y) const override {
        // The point arrives in screen coordinates and the stage answers in its own, hence the
        // mapping. A point that hits no item gives null.
        const std::optional<ModuleID> module = stage()->itemAt(stage()->mapFromGlobal(QPoint(x, y)));
        StageItemStop* stop = module ? stage()->itemStop(*module) : nullptr;
        return stop != nullptr ? QAccessible::queryAccessibleInterface(stop) : nullptr;
    }
    QString text(QAccessible::Text t) const override {
        return t == QAccessible::Name ? QString::fromUtf8(editortexts::stageName) : QAccessibleWidget::text(t);
    }
};

// Qt asks a factory with the class name from the object's meta-object, which includes the
// namespace, so the strings must be spelled in full. Null tells Qt that this factory does not
// handle the object, and other factories get their turn.
QAccessibleInterface* stageFactory(const QString& className, QObject* object) {
    if (object == nullptr || !object->isWidgetType()) {
        return nullptr;
    }
    if (className == QLatin1String("kestrevane::EditorStage")) {
        if (auto* stage = qobject_cast<EditorStage*>(object)) {
            return new StageAccessible(stage);
        }
    }
    if (className == QLatin1String("kestrevane::StageItemStop")) {
        if (auto* stop = qobject_cast<StageItemStop*>(object)) {
            return new StageItemAccessible(stop);
        }
    }
    return nullptr;
}

} // namespace

void installEditorStageAccessibility() {
    // The initialiser of a function-local static runs on the first call only, so later calls do
    // nothing.
    static const bool installed = [] {
        QAccessible::installFactory(stageFactory);
        return true;
    }();
    (void)installed;
}

} // namespace kestrevane
