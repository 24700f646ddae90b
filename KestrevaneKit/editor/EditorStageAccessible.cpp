// The stage in the accessibility tree: a container labelled "Menu bar" with one button per
// visible item (its name, "Shows this item's options", selected while its options are open), whose
// default action selects it and whose named actions move it or take it out of the bar.
#include "core/AppState.h"
#include "core/ModuleMeta.h"
#include "editor/EditorStage.h"
#include "editor/EditorTexts.h"
#include "editor/MenuBarEditor.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QPointer>

#include <algorithm>
#include <map>

namespace kestrevane {

namespace {

std::vector<ModuleID> stageItems(const EditorStage* stage) {
    return stage == nullptr ? std::vector<ModuleID>{} : stage->editor().state().visibleModules();
}

class StageItemAccessible : public QAccessibleInterface, public QAccessibleActionInterface {
public:
    StageItemAccessible(EditorStage* stage, ModuleID module) : stage_(stage), module_(module) {}

    bool isValid() const override {
        const std::vector<ModuleID> items = stageItems(stage_.data());
        return std::find(items.begin(), items.end(), module_) != items.end();
    }
    QObject* object() const override { return nullptr; }
    QWindow* window() const override { return stage_ ? stage_->window()->windowHandle() : nullptr; }
    QAccessibleInterface* parent() const override { return QAccessible::queryAccessibleInterface(stage_.data()); }
    QAccessibleInterface* child(int) const override { return nullptr; }
    int childCount() const override { return 0; }
    int indexOfChild(const QAccessibleInterface*) const override { return -1; }
    QAccessibleInterface* childAt(int, int) const override { return nullptr; }

    QString text(QAccessible::Text t) const override {
        if (!isValid()) {
            return {};
        }
        switch (t) {
        case QAccessible::Name: return meta(module_).name;
        case QAccessible::Description: return QString::fromUtf8(editortexts::itemHint);
        default: return {};
        }
    }
    void setText(QAccessible::Text, const QString&) override {}

    QRect rect() const override {
        if (!isValid()) {
            return {};
        }
        const QRect local = stage_->itemRect(module_).value_or(QRectF()).toAlignedRect();
        return QRect(stage_->mapToGlobal(local.topLeft()), local.size());
    }
    QAccessible::Role role() const override { return QAccessible::Button; }
    QAccessible::State state() const override {
        QAccessible::State s;
        s.focusable = true;
        s.selectable = true;
        if (isValid()) {
            s.selected = stage_->editor().selected() == module_;
        } else {
            s.invalid = true;
        }
        return s;
    }

    void* interface_cast(QAccessible::InterfaceType type) override {
        return type == QAccessible::ActionInterface ? static_cast<QAccessibleActionInterface*>(this) : nullptr;
    }
    QStringList actionNames() const override {
        return {pressAction(), QString::fromUtf8(editortexts::moveLeft), QString::fromUtf8(editortexts::moveRight),
                QString::fromUtf8(editortexts::removeAction)};
    }
    void doAction(const QString& name) override {
        if (!isValid()) {
            return;
        }
        MenuBarEditor& editor = stage_->editor();
        if (name == pressAction()) {
            editor.select(module_);
        } else if (name == QString::fromUtf8(editortexts::moveLeft)) {
            editor.moveItem(module_, -1);
        } else if (name == QString::fromUtf8(editortexts::moveRight)) {
            editor.moveItem(module_, 1);
        } else if (name == QString::fromUtf8(editortexts::removeAction)) {
            editor.remove(module_);
        }
    }
    QStringList keyBindingsForAction(const QString&) const override { return {}; }

private:
    QPointer<EditorStage> stage_;
    ModuleID module_;
};

class StageAccessible : public QAccessibleWidget {
public:
    explicit StageAccessible(EditorStage* stage) : QAccessibleWidget(stage, QAccessible::Grouping) {}
    ~StageAccessible() override {
        for (const auto& [module, id] : ids_) {
            (void)module;
            QAccessible::deleteAccessibleInterface(id);
        }
    }

    EditorStage* stage() const { return static_cast<EditorStage*>(widget()); }

    int childCount() const override { return static_cast<int>(stageItems(stage()).size()); }
    QAccessibleInterface* child(int index) const override {
        const std::vector<ModuleID> items = stageItems(stage());
        if (index < 0 || index >= static_cast<int>(items.size())) {
            return nullptr;
        }
        return itemInterface(items[static_cast<std::size_t>(index)]);
    }
    int indexOfChild(const QAccessibleInterface* child) const override {
        const std::vector<ModuleID> items = stageItems(stage());
        for (const auto& [module, id] : ids_) {
            if (QAccessible::accessibleInterface(id) == child) {
                const auto it = std::find(items.begin(), items.end(), module);
                return it == items.end() ? -1 : static_cast<int>(it - items.begin());
            }
        }
        return -1;
    }
    QAccessibleInterface* childAt(int x, int y) const override {
        const std::optional<ModuleID> module = stage()->itemAt(stage()->mapFromGlobal(QPoint(x, y)));
        return module ? itemInterface(*module) : nullptr;
    }
    QString text(QAccessible::Text t) const override {
        return t == QAccessible::Name ? QString::fromUtf8(editortexts::stageName) : QAccessibleWidget::text(t);
    }

private:
    QAccessibleInterface* itemInterface(ModuleID module) const {
        const auto found = ids_.find(module);
        if (found != ids_.end()) {
            return QAccessible::accessibleInterface(found->second);
        }
        auto* item = new StageItemAccessible(stage(), module);
        ids_[module] = QAccessible::registerAccessibleInterface(item);
        return item;
    }

    mutable std::map<ModuleID, QAccessible::Id> ids_;
};

QAccessibleInterface* stageFactory(const QString& className, QObject* object) {
    if (className == QLatin1String("kestrevane::EditorStage") && object != nullptr && object->isWidgetType()) {
        if (auto* stage = qobject_cast<EditorStage*>(object)) {
            return new StageAccessible(stage);
        }
    }
    return nullptr;
}

} // namespace

void installEditorStageAccessibility() {
    static const bool installed = [] {
        QAccessible::installFactory(stageFactory);
        return true;
    }();
    (void)installed;
}

} // namespace kestrevane
