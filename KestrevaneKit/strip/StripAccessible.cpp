/*
 * Presents the strip to assistive technology as a tool bar whose children are buttons made on
 * demand. Qt asks the installed factory for the strip's interface, which creates a child the first
 * time a client asks for that module, registers it with Qt and keeps only its id. Children store
 * no text or geometry: they ask the widget on each query, so answers follow its current items and
 * models. When the items change, the children of modules that have gone are deleted; the rest go
 * with the strip's interface.
 */
#include "strip/StripAccessible.h"

#include "core/AppState.h"
#include "strip/MenuBarStrip.h"
#include "strip/StripTexts.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QPointer>

#include <algorithm>
#include <map>

namespace kestrevane {

namespace {

// There is no QObject behind an item, so Qt cannot end this interface along with one:
// StripAccessible registers it and must delete it.
class StripItemAccessible : public QAccessibleInterface, public QAccessibleActionInterface {
public:
    StripItemAccessible(MenuBarStrip* strip, ModuleID module) : strip_(strip), module_(module) {}

    bool isValid() const override {
        // A client may still hold this interface after the strip is destroyed or the module is
        // hidden. The QPointer is null in the first case, the search fails in the second, and
        // callers test this before they use the strip.
        return strip_ && std::find(strip_->items().begin(), strip_->items().end(), module_) != strip_->items().end();
    }
    QObject* object() const override { return nullptr; }
    QWindow* window() const override { return strip_ ? strip_->window()->windowHandle() : nullptr; }
    QAccessibleInterface* parent() const override { return QAccessible::queryAccessibleInterface(strip_.data()); }
    QAccessibleInterface* child(int) const override { return nullptr; }
    int childCount() const override { return 0; }
    int indexOfChild(const QAccessibleInterface*) const override { return -1; }
    QAccessibleInterface* childAt(int, int) const override { return nullptr; }

    QString text(QAccessible::Text t) const override {
        if (!isValid()) {
            return {};
        }
        switch (t) {
        case QAccessible::Name: return strip_->accessibleName(module_);
        case QAccessible::Value:
        case QAccessible::Description: return strip_->spokenValue(module_);
        default: return {};
        }
    }
    void setText(QAccessible::Text, const QString&) override {}

    QRect rect() const override {
        if (!isValid()) {
            return {};
        }
        // toAlignedRect rounds outwards, so an item from x 10.4 to 20.2 is reported as 10 to 21
        // and stays fully covered. An item without a frame gives an empty rectangle.
        const QRect local = strip_->itemFrame(module_).value_or(QRectF()).toAlignedRect();
        return QRect(strip_->mapToGlobal(local.topLeft()), local.size());
    }
    QAccessible::Role role() const override { return QAccessible::Button; }
    QAccessible::State state() const override {
        QAccessible::State s;
        s.focusable = true;
        s.selectable = true;
        if (isValid()) {
            const MenuBarStrip* strip = strip_.data();
            const StripItemModel* model = strip->itemModel(module_);
            s.selected = model != nullptr && model->active;
        } else {
            s.invalid = true;
        }
        return s;
    }

    void* interface_cast(QAccessible::InterfaceType type) override {
        // Qt reaches the action methods only through this cast. With two base classes the
        // static_cast is needed to adjust the address before it becomes a void pointer.
        return type == QAccessible::ActionInterface ? static_cast<QAccessibleActionInterface*>(this) : nullptr;
    }

    QStringList actionNames() const override {
        QStringList names{pressAction()};
        // The app item offers the press action alone. For modules the list depends on the current
        // position, so it can differ between calls.
        if (isValid() && module_ != ModuleID::app) {
            if (strip_->canMoveLeft(module_)) {
                names << striptext::moveLeft;
            }
            if (strip_->canMoveRight(module_)) {
                names << striptext::moveRight;
            }
        }
        return names;
    }
    void doAction(const QString& name) override {
        if (!isValid()) {
            return;
        }
        if (name == pressAction()) {
            strip_->activate(module_);
        } else if (name == striptext::moveLeft) {
            strip_->moveLeft(module_);
        } else if (name == striptext::moveRight) {
            strip_->moveRight(module_);
        }
    }
    QStringList keyBindingsForAction(const QString&) const override { return {}; }

    ModuleID module() const { return module_; }

private:
    QPointer<MenuBarStrip> strip_;
    ModuleID module_;
};

class StripAccessible : public QAccessibleWidget {
public:
    explicit StripAccessible(MenuBarStrip* strip) : QAccessibleWidget(strip, QAccessible::ToolBar) {}
    // An empty keep list matches no module, so every registered child is deleted.
    ~StripAccessible() override { forget({}); }

    MenuBarStrip* strip() const { return static_cast<MenuBarStrip*>(widget()); }

    int childCount() const override { return static_cast<int>(strip()->items().size()); }
    QAccessibleInterface* child(int index) const override {
        const auto& items = strip()->items();
        if (index < 0 || index >= static_cast<int>(items.size())) {
            return nullptr;
        }
        return itemInterface(items[static_cast<std::size_t>(index)]);
    }
    int indexOfChild(const QAccessibleInterface* child) const override {
        for (const auto& [module, id] : ids_) {
            // Compares registered children only and creates none. The index comes from the strip's
            // current items, so a child whose module has left them gives -1.
            if (QAccessible::accessibleInterface(id) == child) {
                const auto& items = strip()->items();
                const auto it = std::find(items.begin(), items.end(), module);
                return it == items.end() ? -1 : static_cast<int>(it - items.begin());
            }
        }
        return -1;
    }
    QAccessibleInterface* childAt(int x, int y) const override {
        // Accessibility clients pass screen coordinates, while itemAt expects the strip's own.
        const std::optional<ModuleID> module = strip()->itemAt(strip()->mapFromGlobal(QPoint(x, y)));
        return module ? itemInterface(*module) : nullptr;
    }
    QString text(QAccessible::Text t) const override {
        return t == QAccessible::Name ? striptext::appMenu : QAccessibleWidget::text(t);
    }

    // Drops the interfaces of items no longer shown.
    void forget(const std::vector<ModuleID>& keep) {
        for (auto it = ids_.begin(); it != ids_.end();) {
            if (std::find(keep.begin(), keep.end(), it->first) == keep.end()) {
                QAccessible::deleteAccessibleInterface(it->second);
                // erase returns the next valid iterator; advancing the erased one would be
                // undefined behaviour.
                it = ids_.erase(it);
            } else {
                ++it;
            }
        }
    }

private:
    QAccessibleInterface* itemInterface(ModuleID module) const {
        const auto found = ids_.find(module);
        // Reusing the registered child gives clients the same object for a module each time.
        // Registering a second one would overwrite the id, and forget could no longer delete the
        // first.
        if (found != ids_.end()) {
            return QAccessible::accessibleInterface(found->second);
        }
        auto* item = new StripItemAccessible(strip(), module);
        ids_[module] = QAccessible::registerAccessibleInterface(item);
        return item;
    }

    // Mutable because the const lookups fill it on first use.
    mutable std::map<ModuleID, QAccessible::Id> ids_;
};

QAccessibleInterface* stripFactory(const QString& className, QObject* object) {
    // The meta-object reports the class name with its namespace. Returning null for other classes
    // leaves them to Qt's other factories.
    if (className == QLatin1String("kestrevane::MenuBarStrip") && object != nullptr && object->isWidgetType()) {
        if (auto* strip = qobject_cast<MenuBarStrip*>(object)) {
            return new StripAccessible(strip);
        }
    }
    return nullptr;
}

} // namespace

void installStripAccessibility() {
    // The static's initialiser runs on the first call only, so repeated calls do not install the
    // factory again.
    static const bool installed = [] {
        QAccessible::installFactory(stripFactory);
        return true;
    }();
    (void)installed;
}

void stripAccessibilityItemsChanged(QWidget* strip) {
    auto* strip_ = qobject_cast<MenuBarStrip*>(strip);
    if (strip_ == nullptr) {
        return;
    }
    // The query may create the strip's interface just now, in which case it has no children to
    // forget. The cast gives null if the strip is served by a different interface type.
    if (auto* iface = dynamic_cast<StripAccessible*>(QAccessible::queryAccessibleInterface(strip_))) {
        iface->forget(strip_->items());
    }
}

} // namespace kestrevane
