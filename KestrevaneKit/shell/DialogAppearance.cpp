#include "shell/DialogAppearance.h"

#include "core/AppState.h"
#include "theme/DialogPalette.h"

#include <QApplication>
#include <QEvent>
#include <QDialog>

namespace kestrevane {

DialogAppearance::DialogAppearance(const AppState& state, QObject* parent) : QObject(parent), state_(state) {
    qApp->installEventFilter(this);
}

DialogAppearance::~DialogAppearance() {
    if (qApp != nullptr) {
        qApp->removeEventFilter(this);
    }
}

bool DialogAppearance::eventFilter(QObject* watched, QEvent* event) {
    // Show comes before the window is first painted; its children take the palette from it. Every
    // dialog: the file dialogs, the message boxes ("Check for Updates…") and the sheets.
    if (event->type() == QEvent::Show) {
        if (auto* dialog = qobject_cast<QDialog*>(watched)) {
            dialog->setPalette(dialogPalette(state_.theme()));
        }
    }
    return QObject::eventFilter(watched, event);
}

} // namespace kestrevane
