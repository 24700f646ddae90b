/*
 * Holds the menu as a fixed list of values and maps a chosen action to the owner's callback. The
 * two halves meet in AppMenuAction, so an entry with a new action also needs a case in
 * performAppMenuAction.
 */
#include "panels/AppMenuEntries.h"

#include "panels/PanelTexts.h"

namespace kestrevane {

namespace {

AppMenuEntry row(const char* title, AppMenuAction action, const char* shortcut = nullptr) {
    AppMenuEntry entry;
    entry.title = QString::fromUtf8(title);
    entry.action = action;
    if (shortcut != nullptr) {
        entry.shortcut = QString::fromUtf8(shortcut);
    }
    return entry;
}

AppMenuEntry divider() {
    // The action keeps its default, about, so callers have to test divider before they use it.
    AppMenuEntry entry;
    entry.divider = true;
    return entry;
}

void call(const std::function<void()>& action) {
    // Calling an empty std::function would throw.
    if (action) {
        action();
    }
}

} // namespace

const std::vector<AppMenuEntry>& appMenuEntries() {
    namespace pt = paneltexts;
    // Built on the first call and kept, so the returned reference stays valid.
    static const std::vector<AppMenuEntry> entries{
        row(pt::menuAbout, AppMenuAction::about),
        row(pt::menuCheckUpdates, AppMenuAction::checkUpdates),
        divider(),
        row(pt::menuCustomise, AppMenuAction::customise),
        row(pt::menuSettings, AppMenuAction::settings, pt::shortcutSettings),
        row(pt::menuHistory, AppMenuAction::history, pt::shortcutHistory),
        divider(),
        row(pt::menuQuit, AppMenuAction::quit, pt::shortcutQuit),
    };
    return entries;
}

void performAppMenuAction(AppMenuAction action, const AppMenuActions& actions) {
    if (action == AppMenuAction::quit) {
        call(actions.quit);
        return;
    }
    // The callbacks below are read after onClose has run, so the actions object must still exist
    // then.
    call(actions.onClose);
    switch (action) {
    case AppMenuAction::about: call(actions.onAbout); break;
    case AppMenuAction::checkUpdates: call(actions.onCheckUpdates); break;
    case AppMenuAction::customise: call(actions.openCustomiser); break;
    case AppMenuAction::settings: call(actions.openSettings); break;
    case AppMenuAction::history: call(actions.openHistory); break;
    // Not reached, as quit returned above; it keeps the switch complete.
    case AppMenuAction::quit: break;
    }
}

} // namespace kestrevane
