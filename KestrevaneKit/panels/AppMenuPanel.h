#pragma once
// The app item's panel: a short menu of About, Check for Updates, Customise Menu Bar, Settings,
// Usage History and Quit, with hairline dividers between the groups.
#include "panels/AppMenuEntries.h"
#include "theme/ViewEnvironment.h"

#include <QWidget>

#include <vector>

namespace kestrevane {

class MenuRow;

class AppMenuPanel : public QWidget {
    Q_OBJECT
public:
    AppMenuPanel(AppMenuActions actions, const ViewEnvironment& environment, QWidget* parent = nullptr);

    // The rows in menu order (dividers are not rows).
    const std::vector<MenuRow*>& rows() const { return rows_; }

private:
    AppMenuActions actions_;
    std::vector<MenuRow*> rows_;
};

} // namespace kestrevane
