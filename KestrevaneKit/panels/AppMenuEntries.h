#pragma once
// The app item's menu as plain values: its entries in order and what a click on each does.
#include <QString>

#include <functional>
#include <optional>
#include <vector>

namespace kestrevane {

enum class AppMenuAction { about, checkUpdates, customise, settings, history, quit };

struct AppMenuEntry {
    bool divider = false;
    QString title;
    std::optional<QString> shortcut; // a hint only: the keys reach the panel controller
    AppMenuAction action = AppMenuAction::about;

    friend bool operator==(const AppMenuEntry&, const AppMenuEntry&) = default;
};

// About, Check for Updates, a divider, Customise Menu Bar, Settings, Usage History, a divider,
// Quit.
const std::vector<AppMenuEntry>& appMenuEntries();

// What the menu can ask of its owner.
struct AppMenuActions {
    // An empty action does nothing.
    std::function<void()> openSettings;
    std::function<void()> openHistory;
    std::function<void()> quit;
    std::function<void()> onClose;
    std::function<void()> onAbout;
    std::function<void()> onCheckUpdates;
    std::function<void()> openCustomiser;
};

// Every entry but Quit closes the dropdown first, then opens its window; Quit only quits.
void performAppMenuAction(AppMenuAction action, const AppMenuActions& actions);

} // namespace kestrevane
