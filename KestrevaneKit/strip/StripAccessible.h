#pragma once
// The strip in the accessibility tree: one element for the strip with one button per item
// (name, spoken value, selected while its panel is open, "Move left" / "Move right").
class QWidget;

namespace kestrevane {

// Installs the factory that gives every MenuBarStrip its interface (once per process).
void installStripAccessibility();
// Tells the tree that the strip's items changed (forgets the interfaces of removed items).
void stripAccessibilityItemsChanged(QWidget* strip);

} // namespace kestrevane
