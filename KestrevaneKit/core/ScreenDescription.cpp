/*
 * Lists the screens Qt reports, in Qt's order, with their logical widths.
 */
#include "core/ScreenDescription.h"

#include <QGuiApplication>
#include <QScreen>

namespace kestrevane {

std::vector<ScreenDescription> connectedScreens() {
    std::vector<ScreenDescription> screens;
    // Without an application object, or with one that has no GUI, there are no screens to ask for,
    // so the list stays empty.
    if (qobject_cast<QGuiApplication*>(QCoreApplication::instance()) == nullptr) {
        return screens;
    }
    const QScreen* primary = QGuiApplication::primaryScreen();
    for (const QScreen* screen : QGuiApplication::screens()) {
        ScreenDescription description;
        description.width = screen->geometry().width();
        description.topSafeAreaInset = 0; // desktop screens report no notch
        description.isMain = screen == primary;
        screens.push_back(description);
    }
    return screens;
}

} // namespace kestrevane
