#include "editor/MenuButton.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include "theme/PopupPlacement.h"

#include <QEvent>
#include <QMenu>
#include <QScreen>
#include <QTimer>

namespace kestrevane {

namespace {

class MenuButtonAccessible : public QAccessibleWidget {
public:
    explicit MenuButtonAccessible(MenuButton* button) : QAccessibleWidget(button, QAccessible::ButtonMenu) {
        addControllingSignal(QStringLiteral("clicked(bool)"));
    }

    QString text(QAccessible::Text t) const override {
        if (t == QAccessible::Name && !widget()->accessibleName().isEmpty()) {
            return widget()->accessibleName();
        }
        if (t == QAccessible::Name) {
            return QString(button()->text()).remove(QLatin1Char('&'));
        }
        return QAccessibleWidget::text(t);
    }

    QAccessible::State state() const override {
        QAccessible::State s = QAccessibleWidget::state();
        s.hasPopup = true;
        s.expandable = true;
        s.expanded = open();
        s.collapsed = !open();
        return s;
    }

    // The menu is a child only while it is shown.
    int childCount() const override { return open() ? 1 : 0; }
    QAccessibleInterface* child(int index) const override {
        return index == 0 && open() ? QAccessible::queryAccessibleInterface(button()->menu()) : nullptr;
    }
    int indexOfChild(const QAccessibleInterface* child) const override {
        return child != nullptr && open() && child->object() == button()->menu() ? 0 : -1;
    }

    QStringList actionNames() const override { return {showMenuAction(), pressAction()}; }
    void doAction(const QString& action) override {
        if (action != showMenuAction() && action != pressAction()) {
            return;
        }
        // The menu runs its own loop until it closes: the caller is answered first.
        QPointer<QToolButton> target = button();
        QTimer::singleShot(0, target, [target] {
            if (target && target->isEnabled() && !target->menu()->isVisible()) {
                target->showMenu();
            }
        });
    }

private:
    QToolButton* button() const { return static_cast<QToolButton*>(widget()); }
    bool open() const { return button()->menu() != nullptr && button()->menu()->isVisible(); }
};

QAccessibleInterface* menuButtonFactory(const QString& className, QObject* object) {
    if (className == QLatin1String("kestrevane::MenuButton") && object != nullptr && object->isWidgetType()) {
        return new MenuButtonAccessible(static_cast<MenuButton*>(object));
    }
    return nullptr;
}

} // namespace

MenuButton::MenuButton(const QString& text, QMenu* menu, QWidget* parent) : QToolButton(parent) {
    // The factory comes first: naming the widget may already ask for its accessible interface.
    static const bool installed = [] {
        QAccessible::installFactory(menuButtonFactory);
        return true;
    }();
    (void)installed;
    setText(text);
    setPopupMode(QToolButton::InstantPopup);
    menu->setParent(this, menu->windowFlags());
    setMenu(menu);
    // An item chosen through the accessibility tree is triggered without the pointer: the menu
    // closes as it does for a click.
    connect(menu, &QMenu::triggered, menu, &QMenu::hide);
    menu->installEventFilter(this);
}

bool MenuButton::eventFilter(QObject* watched, QEvent* event) {
    // Shown: sized, and not yet on the screen.
    if (event->type() == QEvent::Show && watched == menu()) {
        const QRect button(mapToGlobal(QPoint(0, 0)), size());
        menu()->move(popupFrame(button, menu()->size(), screen()->availableGeometry(), 0, PopupAlignment::leading)
                         .topLeft());
    }
    return QToolButton::eventFilter(watched, event);
}

} // namespace kestrevane
