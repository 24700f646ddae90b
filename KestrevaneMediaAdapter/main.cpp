// kestrevane-media-adapter: `stream` writes one JSON line for every change of the playing track of
// the MPRIS players on the session bus, and sends each word read from its standard input
// (togglePlayPause, nextTrack or previousTrack, one a line) to the player it follows; `send <word>`
// sends one such command to the player the stream would follow, and ends.
#include "CommandInput.h"
#include "MprisSend.h"
#include "MprisStream.h"

#include <QCoreApplication>
#include <QDBusConnection>

#include <csignal>
#include <cstdio>
#include <fcntl.h>
#include <sys/prctl.h>
#include <unistd.h>

using namespace kestrevane;

namespace {

int fail(const QString& message, int code) {
    std::fprintf(stderr, "kestrevane-media-adapter: %s\n", message.toLocal8Bit().constData());
    return code;
}

constexpr const char* usage = "usage: kestrevane-media-adapter stream | send togglePlayPause|nextTrack|previousTrack";

} // namespace

int main(int argc, char** argv) {
    // Started with its input closed, the first file opened (the bus's socket) would take its
    // place and be read as commands: the input is the null device then.
    if (fcntl(STDIN_FILENO, F_GETFD) < 0) {
        open("/dev/null", O_RDONLY | O_CLOEXEC);
    }
    QCoreApplication app(argc, argv);
    const QStringList arguments = QCoreApplication::arguments().mid(1);
    if (arguments.size() == 1 && arguments[0] == QLatin1StringView("stream")) {
        // The stream serves the process that started it and ends with it.
        const pid_t parent = getppid();
        prctl(PR_SET_PDEATHSIG, SIGTERM);
        if (getppid() != parent) {
            return 0;
        }
        MprisStream stream(QDBusConnection::sessionBus(), [](const QByteArray& line) {
            std::fwrite(line.constData(), 1, static_cast<std::size_t>(line.size()), stdout);
            std::fflush(stdout);
        });
        if (!stream.start()) {
            return fail(QStringLiteral("no session bus"), 1);
        }
        const CommandInput commands(STDIN_FILENO, [&stream](const QByteArray& line) {
            const QString word = QString::fromUtf8(line);
            if (!stream.command(word)) {
                fail(QStringLiteral("unknown command \"%1\"").arg(word.left(64)), 0);
            }
        });
        return app.exec();
    }
    if (arguments.size() == 2 && arguments[0] == QLatin1StringView("send")) {
        const auto method = mprisMethodFor(arguments[1]);
        if (!method) {
            return fail(QStringLiteral("unknown command \"%1\"; %2").arg(arguments[1], QString::fromLatin1(usage)), 2);
        }
        if (const auto error = sendToPlayer(QDBusConnection::sessionBus(), *method)) {
            return fail(*error, 1);
        }
        return 0;
    }
    return fail(QString::fromLatin1(usage), 2);
}
