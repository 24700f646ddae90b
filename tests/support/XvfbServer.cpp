/*
 * Starts Xvfb as a child process and learns its display name through a pipe. The constructor
 * blocks until the server reports a number or closes the pipe; a failure leaves the display empty
 * and a reason in problem_. The destructor ends and reaps the child.
 */
#include "support/XvfbServer.h"

#include <QStandardPaths>

#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <spawn.h>
#include <string>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace testsupport {

XvfbServer::XvfbServer() {
    const QString xvfb = QStandardPaths::findExecutable(QStringLiteral("Xvfb"));
    if (xvfb.isEmpty()) {
        problem_ = QStringLiteral("Xvfb is not installed");
        return;
    }
    int fds[2];
    if (::pipe2(fds, O_CLOEXEC) != 0) {
        problem_ = QStringLiteral("no pipe");
        return;
    }
    // The server writes its display number to the inherited descriptor once it accepts clients.
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, fds[1], 3);
    const std::string program = xvfb.toStdString();
    std::string args[] = {program, "-displayfd", "3", "-screen", "0", "1280x800x24", "-nolisten", "tcp"};
    char* argv[] = {args[0].data(), args[1].data(), args[2].data(), args[3].data(), args[4].data(),
                    args[5].data(), args[6].data(), args[7].data(), nullptr};
    const int spawned = ::posix_spawn(&pid_, program.c_str(), &actions, nullptr, argv, environ);
    posix_spawn_file_actions_destroy(&actions);
    ::close(fds[1]);
    if (spawned != 0) {
        pid_ = -1;
        ::close(fds[0]);
        problem_ = QStringLiteral("Xvfb did not start");
        return;
    }
    std::string number;
    char c = 0;
    // The parent's own write end is closed by now, so a server that exits without writing ends
    // this loop with an empty number. The bytes 4, 2 and newline give "42".
    while (::read(fds[0], &c, 1) == 1 && c != '\n') {
        number += c;
    }
    ::close(fds[0]);
    // pid_ stays set here, so the destructor still stops the child although running() is false.
    if (number.empty()) {
        problem_ = QStringLiteral("Xvfb reported no display");
        return;
    }
    display_ = QStringLiteral(":") + QString::fromStdString(number);
}

XvfbServer::~XvfbServer() {
    if (pid_ > 0) {
        ::kill(pid_, SIGTERM);
        int status = 0;
        ::waitpid(pid_, &status, 0);
    }
}

}  // namespace testsupport
