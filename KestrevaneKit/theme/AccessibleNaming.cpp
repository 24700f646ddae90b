/*
 * Gives marked widgets their own accessible reading. The two naming functions install a factory,
 * set a dynamic property on the widget and then its accessible name; when Qt asks for the widget's
 * interface, the factory reads the property and picks the matching one. The properties are the
 * only link between the two halves.
 */
#include "theme/AccessibleNaming.h"

#include <QAbstractItemView>
#include <QAccessible>
#include <QAccessibleWidget>
#include <QComboBox>

namespace kestrevane {

namespace {

constexpr const char* groupProperty = "kestrevaneAccessibleGroup";
constexpr const char* labelledProperty = "kestrevaneLabelledComboBox";

// Reads everything live from the box, so a new entry or an opened list shows at the next query
// without any state kept here.
class LabelledComboBoxAccessible : public QAccessibleWidget {
public:
    explicit LabelledComboBoxAccessible(QComboBox* box) : QAccessibleWidget(box, QAccessible::ComboBox) {}

    QComboBox* box() const { return static_cast<QComboBox*>(widget()); }

    QString text(QAccessible::Text t) const override {
        switch (t) {
        case QAccessible::Name: {
            const QString label = box()->accessibleName();
            // Without a label the current entry serves as both name and value.
            return label.isEmpty() ? box()->currentText() : label;
        }
        case QAccessible::Value: return box()->currentText();
        default: return QAccessibleWidget::text(t);
        }
    }
    // The list that opens, as Qt's own reading has it.
    int childCount() const override { return 1; }
    QAccessibleInterface* child(int index) const override {
        return index == 0 ? QAccessible::queryAccessibleInterface(box()->view()) : nullptr;
    }
    // Mirrors child(): the view is index 0, and -1 stands for anything else, null included.
    int indexOfChild(const QAccessibleInterface* child) const override {
        return child != nullptr && child->object() == box()->view() ? 0 : -1;
    }
    QAccessible::State state() const override {
        QAccessible::State s = QAccessibleWidget::state();
        s.expandable = true;
        const bool open = box()->view() != nullptr && box()->view()->isVisible();
        s.expanded = open;
        s.collapsed = !open;
        return s;
    }
    QStringList actionNames() const override { return {showMenuAction(), pressAction()}; }
    void doAction(const QString& name) override {
        if (name == showMenuAction() || name == pressAction()) {
            // Both actions toggle, so pressing a box whose list is open closes it.
            if (box()->view() != nullptr && box()->view()->isVisible()) {
                box()->hidePopup();
            } else {
                box()->showPopup();
            }
        }
    }
    QStringList keyBindingsForAction(const QString&) const override { return {}; }
};

// Asked for each class of a widget, most derived first, before Qt's own readings.
QAccessibleInterface* namingFactory(const QString&, QObject* object) {
    if (object == nullptr || !object->isWidgetType()) {
        // Null means this factory has no answer, and Qt goes on to its other factories.
        return nullptr;
    }
    // Tested before the group mark, so a combo box with both marks is read as a combo box. The
    // mark on another kind of widget falls through to the group test.
    if (object->property(labelledProperty).toBool()) {
        if (auto* box = qobject_cast<QComboBox*>(object)) {
            return new LabelledComboBoxAccessible(box);
        }
    }
    if (object->property(groupProperty).toBool()) {
        return new QAccessibleWidget(static_cast<QWidget*>(object), QAccessible::Grouping);
    }
    return nullptr;
}

void installNaming() {
    // The static's initialiser runs once, however many widgets are named, so the factory is
    // registered a single time.
    static const bool installed = [] {
        QAccessible::installFactory(namingFactory);
        return true;
    }();
    (void)installed;
}

} // namespace

void nameAccessibleGroup(QWidget* group, const QString& name) {
    installNaming();
    // The mark comes first: naming the widget may already ask for its reading.
    group->setProperty(groupProperty, true);
    group->setAccessibleName(name);
}

void nameComboBox(QComboBox* box, const QString& label) {
    installNaming();
    // Set before the name, as in nameAccessibleGroup(): Qt keeps the interface it first creates
    // for an object, so a later mark would go unseen.
    box->setProperty(labelledProperty, true);
    box->setAccessibleName(label);
}

} // namespace kestrevane
