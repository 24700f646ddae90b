/*
 * Builds the four menu commands as shortcut actions owned by one object, which the windows then
 * share.
 */
#include "shell/AppActions.h"

#include "shell/ShellTexts.h"

#include <QAction>
#include <QWidget>

namespace kestrevane {
namespace {

QAction* makeAction(QObject* parent, const char* text, const QKeySequence& keys, std::function<void()> handler) {
    auto* action = new QAction(QString::fromUtf8(text), parent);
    action->setShortcut(keys);
    action->setShortcutContext(Qt::ApplicationShortcut);
    // The parent is the connection's context, so the handler is not called once the parent is
    // gone. An empty handler would throw when triggered, which is why the handlers default to
    // lambdas that do nothing.
    QObject::connect(action, &QAction::triggered, parent, [handler = std::move(handler)] { handler(); });
    return action;
}

}  // namespace

AppActions::AppActions(Handlers handlers, QObject* parent)
    : QObject(parent),
      settings_(makeAction(this, shelltexts::settingsAction, QKeySequence(Qt::CTRL | Qt::Key_Comma),
                           std::move(handlers.openSettings))),
      history_(makeAction(this, shelltexts::historyAction, QKeySequence(Qt::CTRL | Qt::ALT | Qt::Key_H),
                          std::move(handlers.openHistory))),
      quit_(makeAction(this, shelltexts::quitAction, QKeySequence(Qt::CTRL | Qt::Key_Q), std::move(handlers.quit))),
      close_(makeAction(this, shelltexts::closeAction, closeKeys(), std::move(handlers.closeWindow))) {}

QKeySequence AppActions::closeKeys() { return QKeySequence(Qt::CTRL | Qt::Key_W); }

void AppActions::addTo(QWidget* window) const {
    if (window == nullptr) {
        return;
    }
    // A widget does not take ownership of added actions, so the same four can sit on several
    // windows.
    window->addActions({settings_, history_, quit_, close_});
}

}  // namespace kestrevane
