#include "panels/PanelPlaceholder.h"

#include "core/ModuleMeta.h"
#include "panels/MetricPanelParts.h"
#include "panels/PanelTexts.h"

#include <QVBoxLayout>

namespace kestrevane {

QWidget* makePanelPlaceholder(ModuleID module, const ViewEnvironment& environment, QWidget* parent) {
    auto* body = new QWidget(parent);
    auto* column = new QVBoxLayout(body);
    // No margins here: the host's column already pads the view, and more would indent it twice.
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(10);
    column->addWidget(new MetricTitleRow(meta(module).name, environment.theme.accent, QString(), environment, body));
    column->addWidget(
        makeSecondaryText(QString::fromUtf8(paneltexts::placeholderBody), 11, 1, 0, environment, body));
    return body;
}

} // namespace kestrevane
