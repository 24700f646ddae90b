/*
 * Hands one environment down a widget tree, root first, and passes over widgets that are not
 * EnvironmentAware.
 */
#include "theme/ViewEnvironment.h"

#include <QWidget>

namespace kestrevane {

void propagateEnvironment(QWidget* root, const ViewEnvironment& environment) {
    if (root == nullptr) {
        return;
    }
    if (auto* aware = dynamic_cast<EnvironmentAware*>(root)) {
        aware->setEnvironment(environment);
    }
    // Collected after the root's own call, so children the root creates in setEnvironment are
    // reached too.
    const auto children = root->findChildren<QWidget*>(Qt::FindChildrenRecursively);
    for (QWidget* child : children) {
        if (auto* aware = dynamic_cast<EnvironmentAware*>(child)) {
            aware->setEnvironment(environment);
        }
    }
}

} // namespace kestrevane
