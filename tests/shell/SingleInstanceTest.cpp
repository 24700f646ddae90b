// One instance per user: a second claim asks the first to reopen; the socket takes only the one
// word "reopen".
#include "WaitFor.h"
#include "shell/SingleInstance.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QHostInfo>
#include <QLocalSocket>
#include <QTemporaryDir>

using kestrevane::SingleInstance;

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
