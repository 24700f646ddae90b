/*
 * Shows a page title and one "coming soon" line inside the shared scrolling page, restyling the
 * line and scroll bars when the environment changes.
 */
#include "settings/PendingPage.h"

#include "settings/SettingsSharedViews.h"
#include "settings/SettingsTexts.h"

#include <QLabel>
#include <QVBoxLayout>

namespace kestrevane {

PendingPage::PendingPage(const QString& title, const ViewEnvironment& environment, QWidget* parent)
    : QWidget(parent) {
    QVBoxLayout* column = nullptr;
    settings::makeScrollingPage(this, 0, &column);
    // The layout sits on the scrolled widget, so its parent widget is the right parent for the
    // labels.
    QWidget* content = column->parentWidget();
    column->addWidget(new settings::TabTitle(title, environment, content));
    line_ = settings::makeLabel(settingstexts::pageComingSoon(title), content, true);
    column->addWidget(line_);
    column->addStretch(1);
    // Runs last because it styles line_, which must exist by then.
    setEnvironment(environment);
}

void PendingPage::setEnvironment(const ViewEnvironment& environment) {
    settings::styleLabel(line_, environment.fonts.label(11.5), environment.theme.sub);
    settings::styleScrollBars(this, environment.theme);
}

}  // namespace kestrevane
