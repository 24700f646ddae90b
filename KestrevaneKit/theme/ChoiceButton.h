#pragma once
// A checkable button that is one choice among its sibling buttons (a segment, a settings tab, a
// history metric, a swatch). Qt's accessibility reads such an auto-exclusive button as a radio
// button, not a check box. The owner keeps the selection and sets which one is checked.
#include <QAbstractButton>

namespace kestrevane {

inline void makeChoiceButton(QAbstractButton* button) {
    button->setCheckable(true);
    button->setAutoExclusive(true);
}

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
