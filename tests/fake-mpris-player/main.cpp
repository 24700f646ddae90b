// fake-mpris-player [name]: a stand-in MPRIS player (see FakePlayer.h); prints "ready" once it
// owns its name, and ends when standard input closes or says "quit".
#include "FakePlayer.h"

#include <QCoreApplication>
#include <QSocketNotifier>

#include <cstdio>
#include <unistd.h>

// Bus calls and standard input are both served by the one event loop, so the player's fields need
// no locking.
int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    const QString name = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QStringLiteral("fake");
    FakePlayer player(QDBusConnection::sessionBus(), name);
    if (!player.registerOnBus()) {
        std::fprintf(stderr, "fake-mpris-player: cannot register on the session bus\n");
        return 1;
    }
    // Holds an unfinished line between reads: after "play\npau" the first command runs and "pau"
    // waits for the rest. Decoding whole lines also keeps a UTF-8 character split across two reads
    // intact.
    QByteArray pending;
    QSocketNotifier input(STDIN_FILENO, QSocketNotifier::Read);
    QObject::connect(&input, &QSocketNotifier::activated, &app, [&] {
        char buffer[4096];
        const ssize_t count = read(STDIN_FILENO, buffer, sizeof buffer);
        // Zero means the input was closed and a negative count means the read failed; either ends
        // the program.
        if (count <= 0) {
            app.quit();
            return;
        }
        pending.append(buffer, count);
        qsizetype feed;
        while ((feed = pending.indexOf('\n')) >= 0) {
            const QString line = QString::fromUtf8(pending.left(feed)).trimmed();
            pending.remove(0, feed + 1);
            if (line == QLatin1StringView("quit")) {
                app.quit();
                // Lines already buffered after "quit" are not run.
                return;
            }
            player.command(line);
        }
    });
    std::printf("ready\n");
    std::fflush(stdout);
    return app.exec();
}
