#include <QApplication>
#include <QDebug>

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    qInfo("Kestrevane: started");
    return 0;
}
