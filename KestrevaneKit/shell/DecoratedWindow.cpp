/*
 * Wraps one content widget in a top-level window of fixed size, and reports each accepted close
 * through the owner's callback.
 */
#include "shell/DecoratedWindow.h"

#include <QCloseEvent>
#include <QGuiApplication>
#include <QScreen>
#include <QVBoxLayout>

namespace kestrevane {

DecoratedWindow::DecoratedWindow(QWidget* content, const QString& title, QWidget* parent)
    : QWidget(parent, Qt::Window), content_(content) {
    setWindowTitle(title);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    content_->setParent(this);
    layout->addWidget(content_);
    // Takes the larger value per dimension: content of 300x200 with a minimum of 320x180 gives a
    // 320x200 window.
    setFixedSize(content_->size().expandedTo(content_->minimumSize()));
}

void DecoratedWindow::centre() {
    QScreen* screen = QGuiApplication::primaryScreen();
    if (screen == nullptr) {
        return;
    }
    const QRect area = screen->availableGeometry();
    move(area.center() - QPoint(width() / 2, height() / 2));
}

void DecoratedWindow::present() {
    show();
    raise();
    activateWindow();
}

void DecoratedWindow::closeEvent(QCloseEvent* event) {
    event->accept();
    // The callback runs inside the close event, before Qt hides the window.
    if (onClose) {
        onClose();
    }
}

}  // namespace kestrevane
