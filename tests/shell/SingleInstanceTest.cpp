// One copy per data folder: every copy takes the data folder's lock, a second launch asks the first
// to reopen or exits; the socket takes only the one word "reopen".
#include "WaitFor.h"
#include "core/DataFile.h"
#include "core/LogCapture.h"
#include "shell/SingleInstance.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QLocalSocket>
#include <QSocketNotifier>
#include <sys/time.h>
#include <QSysInfo>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <string_view>
#include <functional>
#include <memory>
#include <cstring>
#include <csignal>
#include <fcntl.h>
#include <poll.h>
#include <linux/fs.h>
#include <sys/file.h>
#include <sys/ioctl.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>
#include <atomic>
#include <thread>

using kestrevane::SingleInstance;

namespace {

// A lock file's text naming a process of this machine.
bool namesALiveLock(const QByteArray& text) {
    const auto holder = kestrevane::InstanceLockFile::parse(text);
    return holder && holder->host == QSysInfo::machineHostName() && holder->pid > 0;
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

namespace {

// A data folder and a runtime folder, side by side in one temporary folder.
struct Folders {
    QTemporaryDir base;
    QString data = QDir(base.path()).filePath(QStringLiteral("Kestrevane"));
    QString runtime = QDir(base.path()).filePath(QStringLiteral("runtime"));
    Folders() { QDir().mkpath(runtime); }
    QString lock() const { return QDir(data).filePath(QString::fromLatin1(SingleInstance::lockFileName)); }
};

}  // namespace

TEST(SingleInstance, SecondClaimAsksTheFirstToReopen) {
    Folders folders;
    SingleInstance first(folders.data, folders.runtime);
    ASSERT_EQ(first.claim(), SingleInstance::Role::primary) << first.errorString().toStdString();
    EXPECT_EQ(QFileInfo(first.socketPath()).permissions() & (QFile::ReadOther | QFile::WriteOther), 0);
    int reopened = 0;
    QObject::connect(&first, &SingleInstance::reopenRequested, [&] { ++reopened; });

    SingleInstance second(folders.data, folders.runtime);
    EXPECT_EQ(second.claim(), SingleInstance::Role::secondary);
    ASSERT_TRUE(shelltest::waitFor([&] { return reopened == 1; }));
}

TEST(SingleInstance, AnythingButTheOneWordIsIgnored) {
    Folders folders;
    SingleInstance first(folders.data, folders.runtime);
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

TEST(SingleInstance, NoFolderMeansRunningAlone) {
    SingleInstance instance{QString(), QString()};
    EXPECT_EQ(instance.claim(), SingleInstance::Role::unavailable);
}

// The data folder's lock is the one guard, whatever runtime folder each launch has: a copy running
// with a runtime folder keeps out a launch without one (cron, ssh, sudo -u, a service unit) and the
// other way round, and one that can't be asked exits naming the holder and the file. The lock file
// stays when a copy ends, and the next copy takes it.
TEST(SingleInstance, TheDataFolderLockKeepsOneCopyWithOrWithoutARuntimeFolder) {
    struct Case {
        const char* name;
        bool firstHasRuntime;
        bool secondHasRuntime;
        SingleInstance::Role first;
        SingleInstance::Role second;
    };
    using Role = SingleInstance::Role;
    const Case cases[] = {
        {"both with one", true, true, Role::primary, Role::secondary},
        {"the first with one, the second without", true, false, Role::primary, Role::lockedOut},
        {"the first without, the second with one", false, true, Role::unavailable, Role::lockedOut},
        {"neither with one", false, false, Role::unavailable, Role::lockedOut},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Folders folders;
        auto first = std::make_unique<SingleInstance>(folders.data, c.firstHasRuntime ? folders.runtime : QString());
        ASSERT_EQ(first->claim(), c.first) << first->errorString().toStdString();
        EXPECT_EQ(first->lockPath(), folders.lock());

        SingleInstance second(folders.data, c.secondHasRuntime ? folders.runtime : QString());
        EXPECT_EQ(second.takeLock(), c.second) << second.errorString().toStdString();
        if (c.second == Role::lockedOut) {
            const QString said = second.errorString();
            EXPECT_TRUE(said.contains(QStringLiteral("process %1 on %2 holds %3")
                                          .arg(::getpid())
                                          .arg(QSysInfo::machineHostName(), folders.lock())))
                << said.toStdString();
        }

        first.reset();
        EXPECT_TRUE(QFileInfo::exists(folders.lock())) << "the lock file is never removed";
        SingleInstance third(folders.data, c.secondHasRuntime ? folders.runtime : QString());
        const Role role = third.takeLock();
        EXPECT_TRUE(role == Role::primary || role == Role::unavailable) << third.errorString().toStdString();
    }
}

// Copies of two data folders share one runtime folder: each runs and listens on the socket of its
// own data folder, so launching either again brings that one forward, never the other.
TEST(SingleInstance, TwoDataFoldersShareOneRuntimeFolder) {
    Folders folders;
    const QString otherData = QDir(folders.base.path()).filePath(QStringLiteral("Other"));
    SingleInstance first(folders.data, folders.runtime);
    ASSERT_EQ(first.claim(), SingleInstance::Role::primary) << first.errorString().toStdString();
    SingleInstance second(otherData, folders.runtime);
    ASSERT_EQ(second.claim(), SingleInstance::Role::primary) << second.errorString().toStdString();
    EXPECT_NE(first.socketPath(), second.socketPath());
    int firstReopened = 0;
    int secondReopened = 0;
    QObject::connect(&first, &SingleInstance::reopenRequested, [&] { ++firstReopened; });
    QObject::connect(&second, &SingleInstance::reopenRequested, [&] { ++secondReopened; });

    SingleInstance secondAgain(otherData, folders.runtime);
    EXPECT_EQ(secondAgain.claim(), SingleInstance::Role::secondary) << secondAgain.errorString().toStdString();
    ASSERT_TRUE(shelltest::waitFor([&] { return secondReopened == 1; }));
    SingleInstance firstAgain(folders.data, folders.runtime);
    EXPECT_EQ(firstAgain.claim(), SingleInstance::Role::secondary) << firstAgain.errorString().toStdString();
    ASSERT_TRUE(shelltest::waitFor([&] { return firstReopened == 1; }));
    EXPECT_EQ(secondReopened, 1);
}

namespace {

struct ChildLaunch {
    bool ended = false;  // within the guard
    int role = -1;
    QString error;
    QStringList lines;
};

// Takes the lock in a child process, as a launch would, and reports its role and log lines. A
// launch that blocks is killed at the guard, so it fails here instead of hanging the test.
ChildLaunch launchInChild(const QString& data, const QString& runtime = QString()) {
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
            auto* instance = new SingleInstance(data, runtime);
            report = QByteArray::number(static_cast<int>(instance->takeLock()));
            report += '\n' + instance->errorString().toUtf8();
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
    launch.error = lines.isEmpty() ? QString() : lines.takeFirst();
    launch.lines = lines;
    return launch;
}

}  // namespace

// Whatever has the lock's name, a launch without a runtime folder ends or runs at once: what is no
// small regular file of its own is set aside (never read, never followed, never written through)
// with one line; any text in a lock nobody holds is not trusted, so another machine's lock, an ended
// process's or text that is no lock at all keep nothing from starting, and nothing is logged.
TEST(SingleInstance, WhateverHasTheLocksNameALaunchRunsAndSaysWhy) {
    enum class Kind { fifo, link, hardLink, folder, text };
    struct Case {
        const char* name;
        Kind kind;
        QByteArray content;  // link target or file text
        const char* line;    // what the one log line says; none when nothing is set aside
    };
    const QByteArray thisHost = QSysInfo::machineHostName().toUtf8();
    const Case cases[] = {
        {"FIFO", Kind::fifo, {}, "is a FIFO, not a lock file; set aside as app.lock.unusable-"},
        {"link to /dev/zero", Kind::link, "/dev/zero", "is a symbolic link, not a lock file; set aside"},
        {"dangling link", Kind::link, "nowhere/app.lock", "is a symbolic link, not a lock file; set aside"},
        {"link to another file", Kind::link, "other", "is a symbolic link, not a lock file; set aside"},
        {"hard link to another file", Kind::hardLink, {}, "is a file with 2 names, not a lock file; set aside"},
        {"folder", Kind::folder, {}, "is a folder, not a lock file; set aside"},
        {"large file", Kind::text, QByteArray(64 * 1024, 'x'), "is a file of 65536 bytes, not a lock file; set aside"},
        {"text that is no lock", Kind::text, "root:x:0:0:root:/root:/bin/bash\n", nullptr},
        {"another host's lock", Kind::text, "999999\nkestrevane\notherhost\n", nullptr},
        {"this host's ended process", Kind::text, "99999999\nkestrevane\n" + thisHost + "\n", nullptr},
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
        case Kind::hardLink:
            ASSERT_EQ(::link(QFile::encodeName(other).constData(), native.constData()), 0);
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
        EXPECT_EQ(launch.role, static_cast<int>(SingleInstance::Role::unavailable)) << launch.lines.join('\n').toStdString();
        if (c.line == nullptr) {
            EXPECT_TRUE(launch.lines.isEmpty()) << launch.lines.join('\n').toStdString();
        } else {
            ASSERT_EQ(launch.lines.size(), 1) << launch.lines.join('\n').toStdString();
            EXPECT_TRUE(launch.lines[0].contains(QString::fromUtf8(c.line))) << launch.lines[0].toStdString();
        }
        // The launch left its own lock, and nothing it found was written through or lost.
        QFile taken(lock);
        ASSERT_TRUE(taken.open(QIODevice::ReadOnly));
        EXPECT_TRUE(namesALiveLock(taken.readAll()));
        QFile kept(other);
        ASSERT_TRUE(kept.open(QIODevice::ReadOnly));
        EXPECT_EQ(kept.readAll(), QByteArray("kept\n"));
        const QStringList aside = QDir(folder.path()).entryList({QStringLiteral("app.lock.unusable-*")},
                                                                 QDir::AllEntries | QDir::System | QDir::Hidden);
        EXPECT_EQ(aside.size(), c.line != nullptr ? 1 : 0) << aside.join(' ').toStdString();
    }
}

// A lock a copy holds keeps every launch out, whatever has happened to the file since it was taken
// (a backup's hard link, a read-only mode, text grown or rewritten by someone else): nothing is set
// aside, and the holder's names reach the line only as printable text of bounded length.
TEST(SingleInstance, AHeldLockKeepsLaunchesOutWhateverHappensToTheFile) {
    struct Case {
        const char* name;
        std::function<void(const QString& lock, const QString& folder)> change;
        const char* holder;  // as the line names it
    };
    const auto append = [](const QString& lock, const QByteArray& bytes, bool truncate) {
        QFile file(lock);
        ASSERT_TRUE(file.open(truncate ? QIODevice::WriteOnly | QIODevice::Truncate : QIODevice::Append));
        ASSERT_EQ(file.write(bytes), bytes.size());
    };
    const Case cases[] = {
        {"a hard link made to it",
         [](const QString& lock, const QString& folder) {
             ASSERT_EQ(::link(QFile::encodeName(lock).constData(),
                              QFile::encodeName(QDir(folder).filePath(QStringLiteral("backup"))).constData()),
                       0);
         },
         "process 4242 on somehost holds "},
        {"made read-only", [](const QString& lock, const QString&) { ASSERT_EQ(::chmod(QFile::encodeName(lock).constData(), 0444), 0); },
         "process 4242 on somehost holds "},
        {"grown past a lock's size", [&](const QString& lock, const QString&) { append(lock, QByteArray(64 * 1024, 'x'), false); },
         "process 4242 on somehost holds "},
        {"its text rewritten with escapes and a long host",
         [&](const QString& lock, const QString&) {
             append(lock, "42\n\x1b]0;title\x07prog\nho\x1b[2Jst\r\t" + QByteArray(200, 'h') + "\n", true);
         },
         "process 42 on ho[2Jsthhh"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Folders folders;
        ASSERT_TRUE(QDir().mkpath(folders.data));
        const int held = ::open(QFile::encodeName(folders.lock()).constData(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
        ASSERT_GE(held, 0);
        ASSERT_EQ(::write(held, "4242\nkestrevane\nsomehost\n", 25), 25);
        ASSERT_EQ(::flock(held, LOCK_EX | LOCK_NB), 0);
        c.change(folders.lock(), folders.data);
        struct stat before {};
        ASSERT_EQ(::fstat(held, &before), 0);

        const ChildLaunch launch = launchInChild(folders.data);
        ASSERT_TRUE(launch.ended);
        EXPECT_EQ(launch.role, static_cast<int>(SingleInstance::Role::lockedOut)) << launch.error.toStdString();
        EXPECT_TRUE(launch.lines.isEmpty()) << launch.lines.join('\n').toStdString();
        EXPECT_TRUE(launch.error.contains(QString::fromUtf8(c.holder))) << launch.error.toStdString();
        EXPECT_TRUE(launch.error.endsWith(QStringLiteral(" holds ") + folders.lock())) << launch.error.toStdString();
        EXPECT_TRUE(std::all_of(launch.error.begin(), launch.error.end(), [](QChar ch) { return ch.isPrint(); }))
            << launch.error.toStdString();
        EXPECT_LT(launch.error.size(), folders.lock().size() + 2 * kestrevane::InstanceLockFile::maxShownChars + 40)
            << launch.error.toStdString();
        struct stat after {};
        ASSERT_EQ(::lstat(QFile::encodeName(folders.lock()).constData(), &after), 0);
        EXPECT_EQ(after.st_ino, before.st_ino) << "the held file stays under the lock's name";
        EXPECT_TRUE(QDir(folders.data).entryList({QStringLiteral("app.lock.unusable-*")}, QDir::AllEntries | QDir::System).isEmpty());
        ::close(held);
    }
}

namespace {

// Makes `path` refuse what writing it needs, even of root: immutable where this process may set
// that, read-only by its mode otherwise (`on` false undoes it). False when neither takes.
bool setUnwritable(const QString& path, bool on) {
    const QByteArray native = QFile::encodeName(path);
    if (::geteuid() != 0) {
        struct stat st {};
        return ::stat(native.constData(), &st) == 0 &&
               ::chmod(native.constData(), on ? (S_ISDIR(st.st_mode) ? 0500 : 0400) : (S_ISDIR(st.st_mode) ? 0700 : 0600)) == 0;
    }
    const int fd = ::open(native.constData(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0) {
        return false;
    }
    int flags = 0;
    bool set = ::ioctl(fd, FS_IOC_GETFLAGS, &flags) == 0;
    if (set) {
        flags = on ? (flags | FS_IMMUTABLE_FL) : (flags & ~FS_IMMUTABLE_FL);
        set = ::ioctl(fd, FS_IOC_SETFLAGS, &flags) == 0;
    }
    ::close(fd);
    return set;
}

}  // namespace

// A data folder whose lock can't be had (an immutable or read-only lock file or folder): the
// runtime folder's lock on that data folder keeps a second launch out, which reaches the first;
// only with no runtime folder either does a copy run unguarded, and it says so.
TEST(SingleInstance, ALockThatCannotBeHadFallsBackOnTheRuntimeFolder) {
    using Role = SingleInstance::Role;
    struct Case {
        const char* name;
        bool lockFile;      // the lock file is what refuses writing (else the data folder, without it)
        bool withRuntime;
        Role first;
        Role second;
        const char* said;   // in the first copy's error
    };
    const Case cases[] = {
        {"an unwritable lock file", true, true, Role::primary, Role::secondary, nullptr},
        {"an unwritable data folder", false, true, Role::primary, Role::secondary, "cannot take the instance lock "},
        {"an unwritable data folder and no runtime folder", false, false, Role::unavailable, Role::unavailable,
         "nothing keeps a second copy from starting"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Folders folders;
        ASSERT_TRUE(QDir().mkpath(folders.data));
        const QString unwritable = c.lockFile ? folders.lock() : folders.data;
        if (c.lockFile) {
            QFile(folders.lock()).open(QIODevice::WriteOnly);
        }
        if (!setUnwritable(unwritable, true)) {
            GTEST_SKIP() << "this file system or user can't make " << unwritable.toStdString() << " unwritable";
        }
        struct Undo {
            QString path;
            ~Undo() { setUnwritable(path, false); }
        } undo{unwritable};
        const QString runtime = c.withRuntime ? folders.runtime : QString();
        SingleInstance first(folders.data, runtime);
        EXPECT_EQ(first.claim(), c.first) << first.errorString().toStdString();
        if (c.said != nullptr) {
            EXPECT_TRUE(first.errorString().contains(QString::fromUtf8(c.said))) << first.errorString().toStdString();
        }
        int reopened = 0;
        QObject::connect(&first, &SingleInstance::reopenRequested, [&] { ++reopened; });
        const ChildLaunch second = launchInChild(folders.data, runtime);
        ASSERT_TRUE(second.ended);
        EXPECT_EQ(second.role, static_cast<int>(c.second)) << second.error.toStdString();
        if (c.second == Role::secondary) {
            EXPECT_TRUE(shelltest::waitFor([&] { return reopened == 1; }));
        }
    }
}

// Things set aside pile up no further than a few: the oldest go, a folder (the user's to empty)
// stays.
TEST(SingleInstance, OnlyTheNewestSetAsideLocksAreKept) {
    QTemporaryDir folder;
    QDir dir(folder.path());
    const QStringList older = {QStringLiteral("app.lock.unusable-20200101-000000"),
                               QStringLiteral("app.lock.unusable-20200102-000000"),
                               QStringLiteral("app.lock.unusable-20200103-000000"),
                               QStringLiteral("app.lock.unusable-20200104-000000")};
    for (const QString& name : older) {
        QFile file(dir.filePath(name));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    }
    ASSERT_TRUE(dir.mkdir(QStringLiteral("app.lock.unusable-20190101-000000")));
    ASSERT_EQ(::mkfifo(QFile::encodeName(dir.filePath(QStringLiteral("app.lock"))).constData(), 0600), 0);
    const ChildLaunch launch = launchInChild(folder.path());
    ASSERT_TRUE(launch.ended);
    const QStringList aside = dir.entryList({QStringLiteral("app.lock.unusable-*")},
                                            QDir::AllEntries | QDir::System | QDir::NoDotAndDotDot, QDir::Name);
    ASSERT_EQ(aside.size(), 4) << aside.join(' ').toStdString();
    EXPECT_EQ(aside[0], QStringLiteral("app.lock.unusable-20190101-000000"));
    EXPECT_EQ(aside[1], older[2]);
    EXPECT_EQ(aside[2], older[3]);
    EXPECT_TRUE(aside[3] > older[3]) << "the FIFO set aside now";
}

// The runtime folder is there but the socket's lock can't be made in it: the copy runs without
// reopen, still holding the data folder's lock, and a second launch exits naming it.
TEST(SingleInstance, ARuntimeFolderWithoutALockFallsBackOnTheDataFolder) {
    Folders folders;
    const QString runtime = QDir(folders.base.path()).filePath(QStringLiteral("gone"));
    SingleInstance first(folders.data, runtime);
    ASSERT_EQ(first.claim(), SingleInstance::Role::unavailable) << first.errorString().toStdString();
    EXPECT_TRUE(first.errorString().contains(QStringLiteral("cannot take ") + runtime)) << first.errorString().toStdString();
    EXPECT_TRUE(first.errorString().contains(QStringLiteral("the lock %1 keeps a second copy from starting").arg(folders.lock())))
        << first.errorString().toStdString();
    EXPECT_FALSE(first.isListening());
    SingleInstance second(folders.data, runtime);
    EXPECT_EQ(second.takeLock(), SingleInstance::Role::lockedOut) << second.errorString().toStdString();
    EXPECT_TRUE(second.errorString().contains(QStringLiteral(" holds ") + folders.lock())) << second.errorString().toStdString();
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
    Folders folders;
    SingleInstance first(folders.data, folders.runtime);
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
    Folders folders;
    SingleInstance first(folders.data, folders.runtime);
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

// A peer still mid-word when the copy stops listening for good is let go: its connection ends.
TEST(SingleInstance, APeerMidWordIsLetGoWhenTheCopyEnds) {
    Folders folders;
    auto first = std::make_unique<SingleInstance>(folders.data, folders.runtime);
    ASSERT_EQ(first->claim(), SingleInstance::Role::primary);
    const int silent = connectRaw(first->socketPath());
    ASSERT_GE(silent, 0);
    ASSERT_TRUE(shelltest::waitFor([&] { return first->findChildren<QSocketNotifier*>().size() == 1; }))
        << "the connection was never taken";
    first.reset();
    timeval bound{5, 0};  // a failure's bound only: the end comes at once
    ::setsockopt(silent, SOL_SOCKET, SO_RCVTIMEO, &bound, sizeof bound);
    char byte = 0;
    EXPECT_EQ(::recv(silent, &byte, 1, 0), 0);
    ::close(silent);
}

namespace {

// What is done under a running copy to its data folder: its lock file removed, replaced or renamed
// aside, the folder itself moved aside (and made anew).
struct Replacement {
    const char* name;
    std::function<void(const Folders&)> apply;
    bool folderMoved;
};

void makeEmptyFile(const QString& path) {
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
}

const Replacement replacements[] = {
    {"app.lock removed", [](const Folders& f) { ASSERT_TRUE(QFile::remove(f.lock())); }, false},
    {"app.lock removed and made anew",
     [](const Folders& f) {
         ASSERT_TRUE(QFile::remove(f.lock()));
         makeEmptyFile(f.lock());
     },
     false},
    {"app.lock renamed aside and made anew",
     [](const Folders& f) {
         ASSERT_TRUE(QFile::rename(f.lock(), f.lock() + QStringLiteral(".old")));
         makeEmptyFile(f.lock());
     },
     false},
    {"the data folder moved aside and made anew",
     [](const Folders& f) {
         ASSERT_TRUE(QDir().rename(f.data, f.data + QStringLiteral(".old")));
         ASSERT_TRUE(QDir().mkpath(f.data));
     },
     true},
    {"the data folder moved aside, then made anew by a save",
     [](const Folders& f) {
         ASSERT_TRUE(QDir().rename(f.data, f.data + QStringLiteral(".old")));
         ASSERT_FALSE(kestrevane::makeDataFolder(f.data).has_value());
     },
     true},
};

}  // namespace

// A running copy notices, through the folders' change notices, that its lock file or data folder
// was replaced under it, and takes the locks of what is there now (the runtime folder's lock and
// socket of a new folder's identity too): a launch without a runtime folder is kept out again, one
// with it reaches the running copy.
TEST(SingleInstance, ACopyTakesTheLocksOfItsDataFolderAgainWhenTheyAreReplaced) {
    using Role = SingleInstance::Role;
    for (const Replacement& replacement : replacements) {
        SCOPED_TRACE(replacement.name);
        Folders folders;
        SingleInstance first(folders.data, folders.runtime);
        ASSERT_EQ(first.claim(), Role::primary) << first.errorString().toStdString();
        first.watchDataFolder();
        int reopened = 0;
        QObject::connect(&first, &SingleInstance::reopenRequested, [&] { ++reopened; });
        bool lost = false;
        QObject::connect(&first, &SingleInstance::folderLost, [&] { lost = true; });
        const QString runtimeLockBefore = first.runtimeLockPath();
        const QString socketBefore = first.socketPath();

        testsupport::LogCapture log;
        replacement.apply(folders);
        ASSERT_TRUE(shelltest::waitFor([&] { return log.count(QStringLiteral("changed under this copy")) > 0; }, 30000))
            << "no check followed the change";
        EXPECT_EQ(log.count(QStringLiteral("changed under this copy; it holds %1").arg(folders.lock())), 1)
            << log.lines().join('\n').toStdString();
        EXPECT_FALSE(lost);
        EXPECT_TRUE(QFileInfo(folders.lock()).isFile());
        EXPECT_EQ(first.runtimeLockPath() != runtimeLockBefore, replacement.folderMoved);
        EXPECT_EQ(first.socketPath() != socketBefore, replacement.folderMoved);

        SingleInstance withoutRuntime(folders.data, QString());
        EXPECT_EQ(withoutRuntime.takeLock(), Role::lockedOut) << withoutRuntime.errorString().toStdString();
        SingleInstance withRuntime(folders.data, folders.runtime);
        EXPECT_EQ(withRuntime.takeLock(), Role::secondary) << withRuntime.errorString().toStdString();
        EXPECT_TRUE(shelltest::waitFor([&] { return reopened == 1; }, 30000));
        if (replacement.folderMoved) {
            // The moved folder is no longer this copy's: its runtime lock is let go.
            kestrevane::InstanceLockFile old(runtimeLockBefore);
            EXPECT_EQ(old.take().outcome, kestrevane::InstanceLockFile::Taking::Outcome::taken);
        }
        EXPECT_EQ(first.checkDataFolder(), true);
        EXPECT_EQ(log.count(QStringLiteral("changed under this copy")), 1) << "nothing more changed";
    }
}

// A clean-up or a restore makes a running copy's lock file anew and a launch without a runtime
// folder follows at once (a script, cron): the launch finds a lock file just made, which it leaves
// to the running copy, and exits once that copy has taken it again; the running copy
// keeps its folder. The launch runs on a thread of its own, waiting as a launch does, while this
// thread's event loop runs the running copy's check.
TEST(SingleInstance, ALaunchLeavesALockFileJustMadeToTheRunningCopy) {
    using Role = SingleInstance::Role;
    for (const Replacement& replacement : replacements) {
        if (replacement.folderMoved || !std::string_view(replacement.name).ends_with("made anew")) {
            continue;
        }
        SCOPED_TRACE(replacement.name);
        Folders folders;
        SingleInstance first(folders.data, folders.runtime);
        ASSERT_EQ(first.claim(), Role::primary) << first.errorString().toStdString();
        first.watchDataFolder();
        bool lost = false;
        QObject::connect(&first, &SingleInstance::folderLost, [&] { lost = true; });
        testsupport::LogCapture log;
        replacement.apply(folders);
        std::atomic<int> role{-1};
        std::thread launch([&] {
            SingleInstance second(folders.data, QString());
            role = int(second.takeLock());
        });
        const bool ended = shelltest::waitFor([&] { return role.load() >= 0; }, 30000);
        launch.join();
        ASSERT_TRUE(ended);
        EXPECT_EQ(role.load(), int(Role::lockedOut));
        EXPECT_FALSE(lost);
        EXPECT_TRUE(first.checkDataFolder());
        EXPECT_EQ(log.count(QStringLiteral("changed under this copy; it holds %1").arg(folders.lock())), 1)
            << log.lines().join('\n').toStdString();
        SingleInstance third(folders.data, QString());
        EXPECT_EQ(third.takeLock(), Role::lockedOut) << "the running copy holds the lock file";
    }
}

// A data folder moved away is waited for, not made anew by the check: the user's own `mkdir` of
// it (a reset done by hand or by a script) must not find it there already.
TEST(SingleInstance, ACopyWaitsForAMovedDataFolderRatherThanMakingIt) {
    Folders folders;
    SingleInstance first(folders.data, folders.runtime);
    ASSERT_EQ(first.claim(), SingleInstance::Role::primary) << first.errorString().toStdString();
    testsupport::LogCapture log;
    ASSERT_TRUE(QDir().rename(folders.data, folders.data + QStringLiteral(".old")));
    EXPECT_TRUE(first.checkDataFolder());
    EXPECT_FALSE(QFileInfo::exists(folders.data));
    EXPECT_EQ(log.count(QStringLiteral("changed under this copy")), 0) << log.lines().join('\n').toStdString();
    ASSERT_TRUE(QDir().mkdir(folders.data));
    EXPECT_TRUE(first.checkDataFolder());
    EXPECT_EQ(log.count(QStringLiteral("changed under this copy; it holds %1").arg(folders.lock())), 1)
        << log.lines().join('\n').toStdString();
}

// When another copy took the data folder first (its replaced lock file, or the locks of the folder
// made anew), the running copy stops every write of data files and says why, once. Run in a child
// process of its own: the stop lasts for the rest of the run.
TEST(SingleInstance, ACopyWhoseFolderAnotherTookStopsWriting) {
    for (const Replacement& replacement : replacements) {
        if (std::string_view(replacement.name) == "app.lock removed" ||
            std::string_view(replacement.name) == "the data folder moved aside, then made anew by a save") {
            continue;  // nothing another copy could take first without making it anew
        }
        SCOPED_TRACE(replacement.name);
        EXPECT_EXIT(
            {
                Folders folders;
                SingleInstance first(folders.data, folders.runtime);
                QString said;
                int lines = 0;
                QObject::connect(&first, &SingleInstance::folderLost, [&](const QString& line) {
                    said = line;
                    ++lines;
                });
                const bool claimed = first.claim() == SingleInstance::Role::primary;
                replacement.apply(folders);
                // The other copy: without a runtime folder where only the lock file changed, with
                // it where the folder is new (its runtime lock is then free too).
                SingleInstance other(folders.data, replacement.folderMoved ? folders.runtime : QString());
                const SingleInstance::Role role = other.takeLock();
                const bool otherRuns = role == (replacement.folderMoved ? SingleInstance::Role::primary
                                                                        : SingleInstance::Role::unavailable);
                const bool stopped = !first.checkDataFolder() && !first.checkDataFolder();
                const QString state = QDir(folders.data).filePath(QStringLiteral("state.json"));
                const auto write = kestrevane::writeDataFile(state, "{}");
                const bool saidOnce = lines == 1 && said.contains(QStringLiteral(" holds %1").arg(folders.lock())) &&
                                      said.endsWith(QStringLiteral("this copy stops writing and quits"));
                std::fprintf(stderr, "claimed %d other %d stopped %d refused %d written %d said %s\n", claimed, otherRuns,
                             stopped, write.refused, QFileInfo::exists(state), qPrintable(said));
                std::fflush(stderr);
                ::_exit(claimed && otherRuns && stopped && write.refused && !QFileInfo::exists(state) && saidOnce ? 0 : 1);
            },
            ::testing::ExitedWithCode(0), "");
    }
}
