#include "theme/ChoiceButton.h"

#include <QApplication>
#include <QEvent>

namespace kestrevane {

namespace {

// Marks a choice that is a Tab stop whenever it is its group's checked one.
constexpr const char* tabChoiceProperty = "choiceTakesTab";

// The choices of the button's group, as Qt counts them: the auto-exclusive checkable buttons
// under the same parent that belong to no QButtonGroup.
QList<QAbstractButton*> groupOf(QAbstractButton* button) {
    QWidget* parent = button->parentWidget();
    if (parent == nullptr) {
        return {button};
    }
    QList<QAbstractButton*> members = parent->findChildren<QAbstractButton*>();
    members.removeIf([](const QAbstractButton* member) {
        return !member->autoExclusive() || !member->isCheckable() || member->group() != nullptr;
    });
    return members;
}

bool takesTab(const QAbstractButton* button) {
    return (button->focusPolicy() & Qt::TabFocus) != 0 || button->property(tabChoiceProperty).toBool();
}

void setTabStop(QAbstractButton* button, bool stop) {
    if (!button->property(tabChoiceProperty).toBool()) {
        button->setProperty(tabChoiceProperty, true);
    }
    const auto policy = static_cast<Qt::FocusPolicy>(stop ? button->focusPolicy() | Qt::TabFocus
                                                          : button->focusPolicy() & ~Qt::TabFocus);
    if (policy != button->focusPolicy()) {
        button->setFocusPolicy(policy);
    }
}

// Gives the group's one Tab stop to its checked choice: `checked` when it was just checked (the
// owner may be checking it before it unchecks the one before, with the group's rule set aside),
// otherwise the one that is. While the keyboard is inside the group, Qt keeps the stop on the
// focused choice; it comes back here when the keyboard leaves.
void settleTabStop(QAbstractButton* button, QAbstractButton* checked = nullptr) {
    QList<QAbstractButton*> group = groupOf(button);
    if (!group.contains(button)) {
        group.append(button);
    }
    for (QAbstractButton* member : group) {
        if (checked == nullptr && member->isChecked()) {
            checked = member;
        }
    }
    if (checked == nullptr || checked->isHidden() || !checked->isEnabled() || !takesTab(checked)) {
        return; // a group the keyboard could not enter on its checked choice keeps its stops
    }
    auto* focused = qobject_cast<QAbstractButton*>(QApplication::focusWidget());
    if (focused != nullptr && group.contains(focused)) {
        return;
    }
    for (QAbstractButton* member : group) {
        if (takesTab(member)) {
            setTabStop(member, member == checked);
        }
    }
}

// Settles the stop when a choice is shown (its siblings exist by then) and when the keyboard
// leaves one; the focus has already moved on when the choice hears it.
class ChoiceTabStop : public QObject {
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::Show || event->type() == QEvent::FocusOut) {
            settleTabStop(static_cast<QAbstractButton*>(watched));
        }
        return false;
    }
};

} // namespace

void makeChoiceButton(QAbstractButton* button) {
    button->setCheckable(true);
    button->setAutoExclusive(true);
    auto* stop = new ChoiceTabStop(button);
    button->installEventFilter(stop);
    QObject::connect(button, &QAbstractButton::toggled, stop, [button](bool on) {
        if (on) {
            settleTabStop(button, button);
        }
    });
}

} // namespace kestrevane
