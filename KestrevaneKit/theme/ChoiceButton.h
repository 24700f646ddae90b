#pragma once
// A checkable button that is one choice among its sibling buttons (a segment, a settings tab, a
// history metric, a swatch). Qt's accessibility reads such an auto-exclusive button as a radio
// button, not a check box. The owner keeps the selection and sets which one is checked.
//
// The keyboard enters a group of choices on its checked one: Tab and Shift+Tab stop at that choice
// only (the arrow keys move among the others), whichever choice the keyboard last left and however
// the choice was made (a click, the arrow keys, the owner's selection). With none checked, Qt's
// own rule holds: the first choice, or the one the keyboard last left.
//
// A choice that is being destroyed, or whose parent is, settles nothing: its group is going away.
#include <QAbstractButton>

namespace kestrevane {

void makeChoiceButton(QAbstractButton* button);

// Whether Left (`rightward` false) or Right moves the keyboard from `focused` to another choice of
// its group, as Qt's arrow keys find one: an enabled, shown choice whose centre lies that way. False
// for a widget that is no choice and at the group's end.
bool choiceLiesToward(const QWidget* focused, bool rightward);

// Sets the state the owner's selection gives. The siblings' rule (the checked one cannot be turned
// off) is set aside meanwhile, so a selection that none of the choices matches leaves none checked.
inline void setChoiceChecked(QAbstractButton* button, bool checked) {
    if (button->isChecked() == checked) {
        return;
    }
    const bool exclusive = button->autoExclusive();
    button->setAutoExclusive(false);
    button->setChecked(checked);
    button->setAutoExclusive(exclusive);
}

} // namespace kestrevane
