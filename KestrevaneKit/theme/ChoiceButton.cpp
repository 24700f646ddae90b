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
    explicit ChoiceTabStop(QAbstractButton* button) : QObject(button), button_(button) {}

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (watched != button_ || (event->type() != QEvent::Show && event->type() != QEvent::FocusOut)) {
            return false;
        }
        // A focused choice that is being destroyed hears its FocusOut from ~QWidget, when it is a
        // button no more and its parent may be half gone too: its group is going away, nothing to
        // settle. Asked of the object itself (a destroyed class's part answers as its base), before
        // the button is touched as one.
        if (qobject_cast<QAbstractButton*>(watched) == nullptr) {
            return false;
        }
        settleTabStop(button_);
        return false;
    }

private:
    QAbstractButton* button_;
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

bool choiceLiesToward(const QWidget* focused, bool rightward) {
    const auto* from = qobject_cast<const QAbstractButton*>(focused);
    if (from == nullptr || !from->autoExclusive() || !from->isCheckable() || from->group() != nullptr) {
        return false;
    }
    const QWidget* window = from->window();
    const int x = from->mapTo(window, from->rect().center()).x();
    for (QAbstractButton* member : groupOf(const_cast<QAbstractButton*>(from))) {
        if (member == from || member->window() != window || !member->isEnabled() || member->isHidden()) {
            continue;
        }
        const int memberX = member->mapTo(window, member->rect().center()).x();
        if (rightward ? memberX > x : memberX < x) {
            return true;
        }
    }
    return false;
}

} // namespace kestrevane
