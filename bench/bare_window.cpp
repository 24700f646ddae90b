// The floor for start-up: a bare Qt Widgets window the size of a strip, mapped as soon as the
// application object exists, with nothing else loaded or built. bench/startup.py launches it beside
// the application and reads the time from exec to its window mapped and what the dynamic loader did
// for it, so the application's figures carry what any Qt Widgets program costs on that machine.
#include <QApplication>
#include <QWidget>

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    QWidget window;
    window.setWindowRole(QStringLiteral("strip"));
    window.setFixedSize(400, 24);
    window.show();
    return QApplication::exec();
}
