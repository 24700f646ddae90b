// One instance per user: a second claim asks the first to reopen; the socket takes only the one
// word "reopen".
#include "WaitFor.h"
#include "core/LogCapture.h"
#include "shell/SingleInstance.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QHostInfo>
#include <QLocalSocket>
#include <QSysInfo>
#include <QTemporaryDir>

#include <algorithm>
#include <memory>
#include <cstring>
#include <csignal>
#include <fcntl.h>
#include <poll.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

using kestrevane::SingleInstance;

namespace {

// A lock file's text naming a process of this machine.
bool namesALiveLock(const QByteArray& text) {
    const auto holder = kestrevane::InstanceLockFile::parse(text);
    return holder && holder->onThisHost() && holder->pid > 0;
}

}  // namespace

namespace {

void send(const QString& path, const QByteArray& bytes) {
    QLocalSocket socket;
    socket.connectToServer(path);
    ASSERT_TRUE(socket.waitForConnected(2000));
    if (!bytes.isEmpty()) {
        socket.write(bytes);
        ASSERT_TRUE(socket.waitForBytesWritten(2000));
    }
    socket.disconnectFromServer();
}

}  // namespace

TEST(SingleInstance, SecondClaimAsksTheFirstToReopen) {
    QTemporaryDir folder;
    SingleInstance first(folder.path());
    ASSERT_EQ(first.claim(), SingleInstance::Role::primary) << first.errorString().toStdString();
    EXPECT_EQ(QFileInfo(first.socketPath()).permissions() & (QFile::ReadOther | QFile::WriteOther), 0);
    int reopened = 0;
    QObject::connect(&first, &SingleInstance::reopenRequested, [&] { ++reopened; });

    SingleInstance second(folder.path());
    EXPECT_EQ(second.claim(), SingleInstance::Role::secondary);
    ASSERT_TRUE(shelltest::waitFor([&] { return reopened == 1; }));
}

TEST(SingleInstance, AnythingButTheOneWordIsIgnored) {
    QTemporaryDir folder;
    SingleInstance first(folder.path());
    ASSERT_EQ(first.claim(), SingleInstance::Role::primary);
    int reopened = 0;
    QObject::connect(&first, &SingleInstance::reopenRequested, [&] { ++reopened; });
    for (const QByteArray& bytes : {QByteArray("reopenX"), QByteArray("reopen\n"), QByteArray("REOPEN"),
                                    QByteArray("reo"), QByteArray(), QByteArray(4096, 'r')}) {
        send(first.socketPath(), bytes);
    }
    send(first.socketPath(), "reopen");
    ASSERT_TRUE(shelltest::waitFor([&] { return reopened >= 1; }));
    send(first.socketPath(), "reopen");
    ASSERT_TRUE(shelltest::waitFor([&] { return reopened >= 2; }));
    // Only the two good words counted, whatever order the connections were handled in.
    EXPECT_EQ(reopened, 2);
}

TEST(SingleInstance, ALockLeftByAnEndedProcessIsTakenOver) {
    QTemporaryDir folder;
    QFile lock(QDir(folder.path()).filePath(QString::fromLatin1(SingleInstance::lockFileName)));
    ASSERT_TRUE(lock.open(QIODevice::WriteOnly));
    // A process id that cannot be running (above the kernel's maximum).
    lock.write("99999999\nkestrevane\n" + QHostInfo::localHostName().toUtf8() + "\n");
    lock.close();
    SingleInstance instance(folder.path());
    EXPECT_EQ(instance.claim(), SingleInstance::Role::primary) << instance.errorString().toStdString();
}

TEST(SingleInstance, NoFolderMeansRunningAlone) {
    SingleInstance instance{QString()};
    EXPECT_EQ(instance.claim(), SingleInstance::Role::unavailable);
}

// Without a runtime folder the lock goes into the data folder: one copy runs (without reopen), a
// second is locked out and told who holds the lock, and once the first has gone the next one runs.
TEST(SingleInstance, WithoutARuntimeFolderTheDataFolderLockKeepsOneCopy) {
    QTemporaryDir base;
    const QString data = QDir(base.path()).filePath(QStringLiteral("Kestrevane"));
    auto first = std::make_unique<SingleInstance>(QString(), nullptr, data);
    ASSERT_EQ(first->claim(), SingleInstance::Role::unavailable) << first->errorString().toStdString();
    EXPECT_EQ(first->lockPath(), QDir(data).filePath(QString::fromLatin1(SingleInstance::lockFileName)));
    EXPECT_TRUE(QFileInfo::exists(first->lockPath()));
    EXPECT_FALSE(first->isListening());

    SingleInstance second(QString(), nullptr, data);
    EXPECT_EQ(second.takeLock(), SingleInstance::Role::lockedOut);
    EXPECT_TRUE(second.errorString().contains(QString::number(::getpid()))) << second.errorString().toStdString();
    EXPECT_TRUE(second.errorString().contains(first->lockPath())) << second.errorString().toStdString();

    first.reset();
    SingleInstance third(QString(), nullptr, data);
    EXPECT_EQ(third.takeLock(), SingleInstance::Role::unavailable) << third.errorString().toStdString();
    EXPECT_FALSE(QFileInfo::exists(QDir(data).filePath(QString::fromLatin1(SingleInstance::socketFileName))));
}

TEST(SingleInstance, ADataFolderLockLeftByAnEndedProcessIsTakenOver) {
    QTemporaryDir data;
    QFile lock(QDir(data.path()).filePath(QString::fromLatin1(SingleInstance::lockFileName)));
    ASSERT_TRUE(lock.open(QIODevice::WriteOnly));
    lock.write("99999999\nkestrevane\n" + QHostInfo::localHostName().toUtf8() + "\n");
    lock.close();
    SingleInstance instance(QString(), nullptr, data.path());
    EXPECT_EQ(instance.takeLock(), SingleInstance::Role::unavailable) << instance.errorString().toStdString();
    SingleInstance second(QString(), nullptr, data.path());
    EXPECT_EQ(second.takeLock(), SingleInstance::Role::lockedOut);
}

namespace {

struct ChildLaunch {
    bool ended = false;  // within the guard
    int role = -1;
    QStringList lines;
};

// Takes the lock in a child process, as a launch would, and reports its role and log lines. A
// launch that blocks is killed at the guard, so it fails here instead of hanging the test.
ChildLaunch launchInChild(const QString& folder, const QString& fallback = QString()) {
    int pipeEnds[2];
    if (::pipe2(pipeEnds, O_CLOEXEC) != 0) {
        return {};
    }
    const pid_t child = ::fork();
    if (child == 0) {
        ::close(pipeEnds[0]);
        QByteArray report;
        {
            testsupport::LogCapture capture;
            // Kept past _exit, as a running launch keeps its lock file.
            auto* instance = new SingleInstance(folder, nullptr, fallback);
            report = QByteArray::number(static_cast<int>(instance->takeLock()));
            for (const QString& line : capture.lines()) {
                report += '\n' + line.toUtf8();
            }
        }
        (void)!::write(pipeEnds[1], report.constData(), static_cast<std::size_t>(report.size()));
        ::_exit(0);
    }
    ::close(pipeEnds[1]);
    ChildLaunch launch;
    QByteArray report;
    pollfd reading{pipeEnds[0], POLLIN, 0};
    for (;;) {
        if (::poll(&reading, 1, 20000) <= 0) {
            break;
        }
        char buffer[4096];
        const ssize_t n = ::read(pipeEnds[0], buffer, sizeof(buffer));
        if (n <= 0) {
            launch.ended = n == 0;
            break;
        }
        report.append(buffer, n);
    }
    ::close(pipeEnds[0]);
    if (!launch.ended) {
        ::kill(child, SIGKILL);
    }
    ::waitpid(child, nullptr, 0);
    QStringList lines = QString::fromUtf8(report).split(QLatin1Char('\n'));
    launch.role = lines.isEmpty() ? -1 : lines.takeFirst().toInt();
    launch.lines = lines;
    return launch;
}

}  // namespace

// Whatever has the lock's name, a launch ends or runs at once, with one line saying what it found:
// what is no lock file is set aside (never read, never followed), a lock nobody holds is taken
// over, and so is another machine's whose instance does not answer.
TEST(SingleInstance, WhateverHasTheLocksNameALaunchRunsAndSaysWhy) {
    enum class Kind { fifo, link, folder, text };
    struct Case {
        const char* name;
        Kind kind;
        QByteArray content;  // link target or file text
        const char* line;    // what the one log line says
    };
    const QByteArray thisHost = QSysInfo::machineHostName().toUtf8();
    const Case cases[] = {
        {"FIFO", Kind::fifo, {}, "is a FIFO, not a lock file; set aside as app.lock.unusable-"},
        {"link to /dev/zero", Kind::link, "/dev/zero", "is a symbolic link, not a lock file; set aside"},
        {"dangling link", Kind::link, "nowhere/app.lock", "is a symbolic link, not a lock file; set aside"},
        {"link to another file", Kind::link, "other", "is a symbolic link, not a lock file; set aside"},
        {"folder", Kind::folder, {}, "is a folder, not a lock file; set aside"},
        {"large file", Kind::text, QByteArray(64 * 1024, 'x'), "is a file of 65536 bytes, not a lock file; set aside"},
        {"text that is no lock", Kind::text, "root:x:0:0:root:/root:/bin/bash\n", "it is not a lock file"},
        {"another host's lock", Kind::text, "999999\nkestrevane\notherhost\n",
         "took over the instance lock %1: process 999999 on otherhost does not answer"},
        {"this host's dead process", Kind::text, "99999999\nkestrevane\n" + thisHost + "\n",
         "took over the instance lock %1: process 99999999 on this machine no longer holds it"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QTemporaryDir folder;
        const QString lock = QDir(folder.path()).filePath(QString::fromLatin1(SingleInstance::lockFileName));
        const QString other = QDir(folder.path()).filePath(QStringLiteral("other"));
        QFile otherFile(other);
        ASSERT_TRUE(otherFile.open(QIODevice::WriteOnly));
        otherFile.write("kept\n");
        otherFile.close();
        const QByteArray native = QFile::encodeName(lock);
        switch (c.kind) {
        case Kind::fifo:
            ASSERT_EQ(::mkfifo(native.constData(), 0600), 0);
            break;
        case Kind::link:
            ASSERT_EQ(::symlink(c.content.constData(), native.constData()), 0);
            break;
        case Kind::folder:
            ASSERT_TRUE(QDir(folder.path()).mkdir(QString::fromLatin1(SingleInstance::lockFileName)));
            break;
        case Kind::text: {
            QFile file(lock);
            ASSERT_TRUE(file.open(QIODevice::WriteOnly));
            file.write(c.content);
            break;
        }
        }
        const ChildLaunch launch = launchInChild(folder.path());
        ASSERT_TRUE(launch.ended) << "the launch did not end";
        EXPECT_EQ(launch.role, static_cast<int>(SingleInstance::Role::primary)) << launch.lines.join('\n').toStdString();
        ASSERT_EQ(launch.lines.size(), 1) << launch.lines.join('\n').toStdString();
        const QString line = QString::fromUtf8(c.line);
        EXPECT_TRUE(launch.lines[0].contains(line.contains(QStringLiteral("%1")) ? line.arg(lock) : line))
            << launch.lines[0].toStdString();
        // The launch left its own lock, and nothing it found was written through or lost.
        QFile taken(lock);
        ASSERT_TRUE(taken.open(QIODevice::ReadOnly));
        EXPECT_TRUE(namesALiveLock(taken.readAll()));
        QFile kept(other);
        ASSERT_TRUE(kept.open(QIODevice::ReadOnly));
        EXPECT_EQ(kept.readAll(), QByteArray("kept\n"));
        const QStringList aside = QDir(folder.path()).entryList({QStringLiteral("app.lock.unusable-*")},
                                                                 QDir::AllEntries | QDir::System | QDir::Hidden);
        EXPECT_EQ(aside.size(), QString::fromUtf8(c.line).contains(QStringLiteral("set aside")) ? 1 : 0) << aside.join(' ').toStdString();
    }
}

// The runtime folder's lock can't be made: the data folder's lock keeps one copy, and the second
// is locked out rather than running beside it.
TEST(SingleInstance, ARuntimeFolderWithoutALockFallsBackOnTheDataFolder) {
    QTemporaryDir base;
    const QString runtime = QDir(base.path()).filePath(QStringLiteral("gone"));
    const QString data = QDir(base.path()).filePath(QStringLiteral("Kestrevane"));
    SingleInstance first(runtime, nullptr, data);
    ASSERT_EQ(first.claim(), SingleInstance::Role::unavailable) << first.errorString().toStdString();
    EXPECT_EQ(first.lockPath(), QDir(data).filePath(QString::fromLatin1(SingleInstance::lockFileName)));
    EXPECT_TRUE(first.errorString().contains(QStringLiteral("cannot create the instance lock in ") + runtime))
        << first.errorString().toStdString();
    EXPECT_FALSE(first.isListening());
    SingleInstance second(runtime, nullptr, data);
    EXPECT_EQ(second.takeLock(), SingleInstance::Role::lockedOut) << second.errorString().toStdString();
}

namespace {

int openDescriptors() { return static_cast<int>(QDir(QStringLiteral("/proc/self/fd")).entryList(QDir::NoDotAndDotDot | QDir::AllEntries | QDir::System).size()); }

int connectRaw(const QString& path) {
    const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0) {
        return -1;
    }
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    const QByteArray name = QFile::encodeName(path);
    std::memcpy(address.sun_path, name.constData(), std::min<std::size_t>(name.size(), sizeof(address.sun_path) - 1));
    if (::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof(address)) != 0) {
        ::close(fd);
        return -1;
    }
    return fd;
}

QStringList* capturedWarnings = nullptr;
void captureWarning(QtMsgType type, const QMessageLogContext&, const QString& message) {
    if (type == QtWarningMsg && capturedWarnings != nullptr) {
        capturedWarnings->append(message);
    }
}

}  // namespace

// Every descriptor in use: the server cannot accept and stops. Once descriptors are free again it
// listens again by itself, a second launch is heard, and no peer left a warning behind.
TEST(SingleInstance, ListensAgainAfterRunningOutOfDescriptors) {
    QTemporaryDir folder;
    SingleInstance first(folder.path());
    ASSERT_EQ(first.claim(), SingleInstance::Role::primary);
    first.setListenCheckInterval(20);
    int reopened = 0;
    QObject::connect(&first, &SingleInstance::reopenRequested, [&] { ++reopened; });
    QStringList warnings;
    capturedWarnings = &warnings;
    const QtMessageHandler previous = qInstallMessageHandler(captureWarning);

    std::vector<int> clients;
    for (int index = 0; index < 40; ++index) {  // queued by the kernel, not yet accepted
        const int fd = connectRaw(first.socketPath());
        ASSERT_GE(fd, 0);
        clients.push_back(fd);
    }
    rlimit old{};
    ASSERT_EQ(::getrlimit(RLIMIT_NOFILE, &old), 0);
    rlimit low = old;
    low.rlim_cur = static_cast<rlim_t>(openDescriptors() + 2);
    ASSERT_EQ(::setrlimit(RLIMIT_NOFILE, &low), 0);
    const bool stopped = shelltest::waitFor([&] { return !first.isListening(); });
    for (int fd : clients) {
        ::close(fd);
    }
    ASSERT_EQ(::setrlimit(RLIMIT_NOFILE, &old), 0);
    ASSERT_TRUE(stopped) << "the server never ran out of descriptors";

    ASSERT_TRUE(shelltest::waitFor([&] { return first.isListening(); }));
    send(first.socketPath(), "reopen");
    EXPECT_TRUE(shelltest::waitFor([&] { return reopened == 1; }));
    qInstallMessageHandler(previous);
    capturedWarnings = nullptr;
    EXPECT_TRUE(warnings.filter(QStringLiteral("not open")).isEmpty()) << warnings.join('\n').toStdString();

    // The socket file removed from under it: it listens again on a new one.
    ASSERT_TRUE(QFile::remove(first.socketPath()));
    ASSERT_TRUE(shelltest::waitFor([&] { return QFileInfo::exists(first.socketPath()); }));
    send(first.socketPath(), "reopen");
    EXPECT_TRUE(shelltest::waitFor([&] { return reopened == 2; }));
}

// A flood of connections that say too much, the wrong word or nothing leaves one log line, not
// one (or a Qt warning) per connection, and the word still reopens afterwards.
TEST(SingleInstance, AFloodOfRefusedConnectionsLeavesOneLine) {
    QTemporaryDir folder;
    SingleInstance first(folder.path());
    ASSERT_EQ(first.claim(), SingleInstance::Role::primary);
    int reopened = 0;
    QObject::connect(&first, &SingleInstance::reopenRequested, [&] { ++reopened; });
    testsupport::LogCapture capture;
    for (int index = 0; index < 200; ++index) {
        const QByteArray said[] = {QByteArray(100, 'x'), QByteArray("reopen!"), QByteArray("nope"), QByteArray()};
        const int fd = connectRaw(first.socketPath());
        ASSERT_GE(fd, 0);
        const QByteArray& bytes = said[index % 4];
        if (!bytes.isEmpty()) {
            ASSERT_EQ(::send(fd, bytes.constData(), static_cast<std::size_t>(bytes.size()), MSG_NOSIGNAL), bytes.size());
        }
        ::close(fd);
        QCoreApplication::processEvents();  // the listener takes them as they come, as it would running
    }
    send(first.socketPath(), "reopen");
    ASSERT_TRUE(shelltest::waitFor([&] { return reopened == 1; }));
    EXPECT_EQ(capture.count(QStringLiteral("not open")), 0) << capture.lines().join('\n').toStdString();
    EXPECT_EQ(capture.count(QStringLiteral("did not say \"reopen\"")), 1) << capture.lines().join('\n').toStdString();
    EXPECT_EQ(capture.lines().size(), 1) << capture.lines().join('\n').toStdString();
}
