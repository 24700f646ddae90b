#pragma once
// Names that say what a control is, as a screen reader reads them.
//
// A group of choices (a segmented control, the accent's swatches, a row's controls) is read as a
// named group: its choices keep their own names ("5s", "blue") and the group says what they choose
// ("Claude Code poll interval", "Accent").
//
// A combo box is read by its label with the picked entry as its value. (Qt's own reading on this
// desktop names a combo box by its picked entry, leaving the label to a relation that a control
// without a label beside it, such as a panel's project picker, can't have.)
#include <QString>

class QComboBox;
class QWidget;

namespace kestrevane {

// Call before the group is shown: the group is read as a panel named `name`.
void nameAccessibleGroup(QWidget* group, const QString& name);

// Call before the box is shown: the box is named `label`, its value the current entry's text.
void nameComboBox(QComboBox* box, const QString& label);

} // namespace kestrevane
