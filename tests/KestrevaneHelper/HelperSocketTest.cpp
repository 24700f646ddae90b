// The helper's service on a real socket in a temporary runtime folder, with this test process as
// its client.
#include "FakeMetricsSource.h"
#include "HelperApplication.h"

#include "contract/HelperCodec.h"
#include "contract/HelperFrame.h"
#include "contract/KestrevaneHelperContract.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <QBuffer>
#include <cstring>
#include <QCoreApplication>
#include <QDateTime>
#include <QFileInfo>
#include <QLocalSocket>
#include <QProcess>
#include <QStandardPaths>
#include <QStringList>
#include <QTemporaryDir>
#include <QDir>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

using namespace kestrevane;
using helpertest::FakeMetricsSource;
using helpertest::waitUntil;

namespace {

// Encodes the request and puts the length header in front. The result is dereferenced unchecked,
// so the request must be one that can be encoded.
QByteArray requestFrame(const HelperRequest& request) {
    return HelperFrame::wrap(*HelperCodec::encode(request).value);
}

const QByteArray fetchFrame = requestFrame(HelperRequest{HelperRequestOperation::fetchMetrics, std::nullopt});

// A small client that gathers whatever the socket delivers and cuts it into reply frames. Its
// waits run the event loop, which the helper in this same process needs too; a blocking read would
// keep the helper from answering.
class Client {
public:
    // The handler holds a pointer to this object, so a client must stay where it was built. A
    // failed connection is not reported here; it shows as the unconnected state in the waits
    // below.
    explicit Client(const QString& path) {
        QObject::connect(&socket, &QLocalSocket::readyRead, [this] { received += socket.readAll(); });
        socket.connectToServer(path);
    }

    // The next reply frame's body, or nothing when the helper closed the connection first.
    std::optional<QByteArray> nextReply() {
        // Either a whole frame or a closed connection ends the wait, so a refusal doesn't cost the
        // full timeout. A timeout ends in the same empty result as a close, which is why tests of
        // a refusal also check closedByHelper().
        waitUntil([this] { return hasFrame() || socket.state() == QLocalSocket::UnconnectedState; });
        // Takes in bytes that may still sit in the socket after it was closed, so a reply sent
        // just before the close is not lost.
        received += socket.readAll();
        if (!hasFrame()) {
            return std::nullopt;
        }
        const quint32 length = announced();
        QByteArray body = received.mid(4, length);
        // Only this frame is removed; bytes of the next reply stay for the next call.
        received.remove(0, 4 + length);
        return body;
    }

    std::optional<QByteArray> exchange(const QByteArray& bytes) {
        socket.write(bytes);
        return nextReply();
    }

    bool closedByHelper() { return waitUntil([this] { return socket.state() == QLocalSocket::UnconnectedState; }); }

    QLocalSocket socket;
    QByteArray received;

private:
    // Reads the length from the first four bytes, highest byte first: 00 00 00 2A gives 42. The
    // caller must have made sure that four bytes are there. The cast to quint8 comes first because
    // char may be signed, and FF would otherwise widen to FFFFFFFF.
    quint32 announced() const {
        const auto b = [this](int i) { return quint32(quint8(received[i])); };
        return (b(0) << 24) | (b(1) << 16) | (b(2) << 8) | b(3);
    }
    // The size test guards the read of the header. With an announced length of 10 the frame is
    // whole from 14 bytes on; more bytes are fine, since they belong to the next frame.
    bool hasFrame() const { return received.size() >= 4 && quint32(received.size() - 4) >= announced(); }
};

// Qt's message handler is a plain function pointer and can't capture anything, so the lines go
// into a shared list that each test clears first.
QStringList logged;
void captureLog(QtMsgType, const QMessageLogContext&, const QString& message) { logged << message; }

// Gives each test its own runtime folder, points XDG_RUNTIME_DIR at it and starts a helper on a
// fake source. The order of the members matters: the folder exists before the variable is set to
// it, and destruction runs backwards, so the client goes first, then the helper, then the source
// the helper refers to.
class HelperSocket : public ::testing::Test {
protected:
    HelperSocket() : runtimeEnv_("XDG_RUNTIME_DIR", runtime_.path()) {}

    // Starts the service with a gate for this test executable (or for `applicationPath`).
    bool start(const QString& applicationPath = QCoreApplication::applicationFilePath(),
               const QString& team = QStringLiteral("ABCDE12345")) {
        HelperSettings settings;
        settings.helperVersion = QStringLiteral("9.9");
        return startWith(settings, applicationPath, team);
    }
    bool startWith(const HelperSettings& settings,
                   const QString& applicationPath = QCoreApplication::applicationFilePath(),
                   const QString& team = QStringLiteral("ABCDE12345")) {
        // A helper from an earlier start is destroyed here, before the new one begins to listen.
        // The source is shared between them, so its counters run on.
        helper_ = std::make_unique<HelperApplication>(source_, settings);
        QBuffer err;
        err.open(QIODevice::WriteOnly);
        const bool ok = helper_->startService(qEnvironmentVariable("XDG_RUNTIME_DIR"),
                                              HelperPeerGate::make(team, applicationPath), err);
        // The buffer ends with this function; the copy lets a test print why the start failed.
        startError_ = err.data();
        return ok;
    }

    QString socketPath() const {
        return runtime_.filePath(QStringLiteral("kestrevane/") + QLatin1String(KestrevaneHelperContract::socketFileName));
    }

    QTemporaryDir runtime_;
    testsupport::ScopedEnv runtimeEnv_;
    FakeMetricsSource source_;
    std::unique_ptr<HelperApplication> helper_;
    QByteArray startError_;
    std::unique_ptr<Client> client_;  // destroyed before the helper
};

} // namespace

TEST_F(HelperSocket, ListensInAPrivateFolderUnderTheRuntimeDirectory) {
    ASSERT_TRUE(start()) << startError_.toStdString();
    EXPECT_EQ(helper_->listener()->socketPath(), socketPath());
    struct stat info {};
    // lstat doesn't follow links, so a link to a folder elsewhere would not pass for the folder
    // itself.
    ASSERT_EQ(::lstat(QFile::encodeName(runtime_.filePath(QStringLiteral("kestrevane"))).constData(), &info), 0);
    // The mask keeps the set-id and sticky bits in the comparison, so exactly rwx for the owner
    // and nothing else is accepted.
    EXPECT_EQ(info.st_mode & 07777, 0700u);
    EXPECT_TRUE(QFileInfo::exists(socketPath()));

    // A second helper does not take over the socket of a running one.
    FakeMetricsSource other;
    HelperApplication second(other, HelperSettings{});
    QBuffer err;
    err.open(QIODevice::WriteOnly);
    // The same folder leads to the same socket path, and the first helper is still listening
    // there.
    EXPECT_FALSE(second.startService(runtime_.path(), HelperPeerGate::make(QStringLiteral("ABCDE12345"),
                                                                           QCoreApplication::applicationFilePath()),
                                     err));
    EXPECT_TRUE(err.data().startsWith("Kestrevane Helper cannot listen: "));
}

TEST_F(HelperSocket, ReplacesTheSocketLeftByAHelperThatDied) {
    ASSERT_TRUE(QDir(runtime_.path()).mkdir(QStringLiteral("kestrevane")));
    const QByteArray path = QFile::encodeName(socketPath());
    // Binding creates the socket file and closing the descriptor doesn't remove it. What remains
    // is a file nobody listens on, just as after a helper that was killed.
    const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    // The address was zeroed, so the copied path is followed by a null as long as it is shorter
    // than sun_path.
    std::memcpy(address.sun_path, path.constData(), size_t(path.size()));
    ASSERT_EQ(::bind(fd, reinterpret_cast<const sockaddr*>(&address), sizeof(address)), 0);
    ::close(fd);
    ASSERT_TRUE(QFileInfo::exists(socketPath()));

    ASSERT_TRUE(start()) << startError_.toStdString();
    Client client(socketPath());
    // An answered request proves that the new helper is listening; the file alone was there
    // before.
    EXPECT_TRUE(client.exchange(fetchFrame).has_value());
}

TEST_F(HelperSocket, ServesMetricsAndCommandsToTheApplication) {
    ASSERT_TRUE(start()) << startError_.toStdString();
    Client client(socketPath());

    // The metrics request and the command below go over one connection, so the first reply must
    // not end it.
    const auto metricsReply = client.exchange(fetchFrame);
    ASSERT_TRUE(metricsReply.has_value());
    const auto metrics = HelperCodec::decode<HelperMetricsResponse>(*metricsReply);
    ASSERT_TRUE(metrics.ok()) << metrics.error.toStdString();
    EXPECT_EQ(metrics.value->helperVersion, QStringLiteral("9.9"));
    EXPECT_EQ(metrics.value->capabilities.size(), 7);
    EXPECT_TRUE(metrics.value->metrics.has_value());

    const auto commandReply = client.exchange(requestFrame(
        HelperRequest{HelperRequestOperation::performCommand, HelperCommand{HelperCommandKind::next, std::nullopt}}));
    ASSERT_TRUE(commandReply.has_value());
    const auto command = HelperCodec::decode<HelperCommandResponse>(*commandReply);
    ASSERT_TRUE(command.ok());
    EXPECT_TRUE(command.value->succeeded);
    // The fake records the command, which shows that it crossed the socket with its kind intact
    // and arrived once.
    ASSERT_EQ(source_.commands.size(), 1);
    EXPECT_EQ(source_.commands.front().kind, HelperCommandKind::next);
    EXPECT_EQ(helper_->service()->connections().count(), 1);
}

TEST_F(HelperSocket, BadCommandsAreAnsweredAndTheConnectionStaysOpen) {
    ASSERT_TRUE(start()) << startError_.toStdString();
    Client client(socketPath());
    // These are well-formed requests whose command is absent, null, of an unknown kind or without
    // a kind. They get the same answer as the service gives for an empty optional, and unlike a
    // broken frame they don't cost the client its connection.
    const QByteArray commands[] = {
        R"({"operation":"performCommand"})",
        R"({"operation":"performCommand","command":null})",
        R"({"operation":"performCommand","command":{"kind":"eject"}})",
        R"({"operation":"performCommand","command":{}})",
    };
    for (const QByteArray& body : commands) {
        const auto reply = client.exchange(HelperFrame::wrap(body));
        ASSERT_TRUE(reply.has_value()) << body.toStdString();
        const auto response = HelperCodec::decode<HelperCommandResponse>(*reply);
        ASSERT_TRUE(response.ok());
        EXPECT_FALSE(response.value->succeeded);
        EXPECT_EQ(response.value->failure->code, HelperFailure::Code::invalidCommand);
        EXPECT_EQ(response.value->failure->message, QStringLiteral("The command could not be decoded."));
    }
    // None of the four reached the source, and the fetch that follows still works on the same
    // connection.
    EXPECT_TRUE(source_.commands.isEmpty());
    EXPECT_TRUE(client.exchange(fetchFrame).has_value());
}

TEST_F(HelperSocket, FramesSplitOrPipelinedAreAnsweredInOrderAndBurstsSampleOnce) {
    ASSERT_TRUE(start()) << startError_.toStdString();
    Client client(socketPath());
    const QByteArray command =
        requestFrame(HelperRequest{HelperRequestOperation::performCommand, HelperCommand{HelperCommandKind::previous, {}}});
    // Three requests in one stream, with the command in the middle so that the replies can be told
    // apart by their type.
    const QByteArray stream = fetchFrame + command + fetchFrame;
    // The first bytes trickle in, the rest arrives at once.
    client.socket.write(stream.left(2));
    // The flush sends the two bytes now; otherwise they could leave together with the next part
    // and the split would not be tested.
    client.socket.flush();
    // The condition never holds, so this simply runs the event loop for about 50 ms and lets the
    // helper read the part by itself.
    waitUntil([] { return false; }, 50);
    // The first cut falls inside the four-byte header. These five bytes complete it and add the
    // first three bytes of the body, so both header and body arrive in pieces.
    client.socket.write(stream.mid(2, 5));
    client.socket.flush();
    waitUntil([] { return false; }, 50);
    client.socket.write(stream.mid(7));

    const auto first = client.nextReply();
    const auto second = client.nextReply();
    const auto third = client.nextReply();
    ASSERT_TRUE(first && second && third);
    EXPECT_TRUE(HelperCodec::decode<HelperMetricsResponse>(*first).ok());
    EXPECT_TRUE(HelperCodec::decode<HelperCommandResponse>(*second).ok());
    EXPECT_TRUE(HelperCodec::decode<HelperMetricsResponse>(*third).ok());
    // The two fetches follow closely on each other, so the second is served from the sample taken
    // for the first.
    EXPECT_EQ(source_.samples, 1);
}

TEST_F(HelperSocket, GarbageAndOversizedFramesCloseThatConnectionOnly) {
    ASSERT_TRUE(start()) << startError_.toStdString();
    // The first four have a correct length but a body that is no valid request: plain text,
    // nothing, an unknown operation, and deeply nested brackets. The last two announce too much,
    // 65537 and 4294967295 bytes, and send far less, so they must be refused by the header alone.
    const QByteArray broken[] = {
        HelperFrame::wrap("this is not json"),
        HelperFrame::wrap(""),
        HelperFrame::wrap(R"({"operation":"selfDestruct"})"),
        HelperFrame::wrap(QByteArray(60000, '[')),
        QByteArray("\x00\x01\x00\x01", 4) + QByteArray(100, 'x'),  // 64 KiB + 1 announced
        QByteArray("\xff\xff\xff\xff", 4),
    };
    for (const QByteArray& bytes : broken) {
        // The trace names the failing case by its first bytes in hex, as the frames are not all
        // printable.
        SCOPED_TRACE(bytes.left(12).toHex().toStdString());
        // Each case needs a connection of its own, because the helper closes it after the answer.
        Client client(socketPath());
        const auto reply = client.exchange(bytes);
        ASSERT_TRUE(reply.has_value());
        const auto response = HelperCodec::decode<HelperCommandResponse>(*reply);
        ASSERT_TRUE(response.ok());
        EXPECT_EQ(response.value->failure->code, HelperFailure::Code::invalidCommand);
        // The client is told what was wrong before the connection ends; after a broken frame there
        // is no sure place to go on reading.
        EXPECT_TRUE(client.closedByHelper());
    }
    // The helper still serves others, and a frame of exactly the limit is read.
    Client client(socketPath());
    QByteArray padded = R"({"operation":"fetchMetrics","padding":")";
    // Fills the body up to exactly the limit. The 2 stands for the closing quote and brace, so the
    // filler is the limit less the text so far less 2. The extra key is no obstacle to decoding
    // the request.
    padded += QByteArray(HelperFrame::requestLimit - padded.size() - 2, 'p') + "\"}";
    ASSERT_EQ(padded.size(), HelperFrame::requestLimit);
    const auto reply = client.exchange(HelperFrame::wrap(padded));
    ASSERT_TRUE(reply.has_value());
    EXPECT_TRUE(HelperCodec::decode<HelperMetricsResponse>(*reply).ok());
    // The helper may notice the earlier clients' closing a little later, so the count is awaited:
    // only this last client should remain.
    EXPECT_TRUE(waitUntil([&] { return helper_->service()->connections().count() == 1; }));
}

TEST_F(HelperSocket, RefusesAClientThatIsNotTheApplication) {
    // The gate is built for another program, so this test process, normally the accepted one,
    // becomes the stranger.
    ASSERT_TRUE(start(QStringLiteral("/bin/sh"))) << startError_.toStdString();
    int refusals = 0;
    QObject::connect(helper_->listener(), &HelperListener::refused, [&] { ++refusals; });
    logged.clear();
    // Lines are captured only around the refusal, and the former handler is back before the
    // checks, so their own output is not swallowed.
    const QtMessageHandler previous = qInstallMessageHandler(captureLog);
    Client client(socketPath());
    client.socket.write(fetchFrame);
    // The request was sent, yet the connection ends without any reply frame, not even one with a
    // failure code.
    EXPECT_FALSE(client.nextReply().has_value());
    EXPECT_TRUE(client.closedByHelper());
    qInstallMessageHandler(previous);
    EXPECT_EQ(refusals, 1);
    // The refusal names the peer's user and program (Qt's own warnings aside).
    EXPECT_EQ(logged.filter(QStringLiteral("Kestrevane: ")), QStringList{QStringLiteral("Kestrevane: helper refused a client: uid %1, executable %2 (not the application)")
                                      .arg(::getuid())
                                      .arg(QFileInfo(QCoreApplication::applicationFilePath()).canonicalFilePath())});
    EXPECT_EQ(source_.samples, 0);
    // A refused client is not counted as a connection, so it can't affect the release of media
    // interest when the last one closes.
    EXPECT_EQ(helper_->service()->connections().count(), 0);
}

// The opposite of the test above: the gate is set for this test program and a separate process
// really connects, so the peer is a different executable.
TEST_F(HelperSocket, RefusesAnotherProgramConnectingForReal) {
    const QString python = QStandardPaths::findExecutable(QStringLiteral("python3"));
    if (python.isEmpty()) {
        GTEST_SKIP() << "python3 is not installed";
    }
    ASSERT_TRUE(start()) << startError_.toStdString();
    int refusals = 0;
    QObject::connect(helper_->listener(), &HelperListener::refused, [&] { ++refusals; });
    QProcess process;
    // The script takes the socket path and the request in hex, sends it and prints how many bytes
    // came back. The helper may close before or after the sending, so an error while sending is
    // passed over and a reset while reading counts as 0 bytes.
    const QString script = QStringLiteral(
        "import socket,sys\n"
        "s=socket.socket(socket.AF_UNIX)\n"
        "s.connect(sys.argv[1])\n"
        "s.settimeout(60)\n"
        "try:\n"
        "  s.sendall(bytes.fromhex(sys.argv[2]))\n"
        "except OSError:\n"
        "  pass\n"
        "try:\n"
        "  print(len(s.recv(65536)))\n"
        "except OSError:\n"
        "  print(0)\n");
    process.start(python, {QStringLiteral("-c"), script, socketPath(), QString::fromLatin1(fetchFrame.toHex())});
    // Upper bounds only, for a loaded machine: the refusal closes the connection at once.
    ASSERT_TRUE(waitUntil([&] { return process.state() == QProcess::NotRunning; }, 60000));
    EXPECT_EQ(process.exitCode(), 0) << process.readAllStandardError().toStdString();
    EXPECT_EQ(process.readAllStandardOutput().trimmed(), QByteArray("0"));
    // The script can end before the signal has been seen here, so the signal gets a wait of its
    // own.
    EXPECT_TRUE(waitUntil([&] { return refusals == 1; }, 10000));
    EXPECT_EQ(refusals, 1);
    EXPECT_EQ(source_.samples, 0);
}

TEST_F(HelperSocket, WithoutTeamOrApplicationEveryClientIsRefusedWithOneLogLine) {
    struct Case {
        QString team;
        QString application;
        const char* line;
    };
    // No team, a team in lower case, no application path, and a path where no file exists. The
    // last two give the same line, since neither leads to a known application.
    const Case cases[] = {
        {QString(), QCoreApplication::applicationFilePath(),
         "Kestrevane: helper refuses every client: no Team ID configured"},
        {QStringLiteral("abcde12345"), QCoreApplication::applicationFilePath(),
         "Kestrevane: helper refuses every client: the Team ID is malformed"},
        {QStringLiteral("ABCDE12345"), QString(),
         "Kestrevane: helper refuses every client: the application's path is unknown"},
        {QStringLiteral("ABCDE12345"), runtime_.filePath(QStringLiteral("missing")),
         "Kestrevane: helper refuses every client: the application's path is unknown"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        logged.clear();
        const QtMessageHandler previous = qInstallMessageHandler(captureLog);
        // Only the start is captured, so the line must come from starting and not from the first
        // refused client. The start itself succeeds: the helper listens, but admits nobody.
        const bool started = start(c.application, c.team);
        qInstallMessageHandler(previous);
        ASSERT_TRUE(started) << startError_.toStdString();
        EXPECT_EQ(logged, QStringList{QString::fromUtf8(c.line)});

        Client client(socketPath());
        client.socket.write(fetchFrame);
        EXPECT_FALSE(client.nextReply().has_value());
        EXPECT_EQ(source_.samples, 0);
        // Ends this round's helper so that the next case starts afresh on the same path.
        helper_.reset();
    }
}

TEST_F(HelperSocket, ExitsAfterTheIdleTimeAndRemovesTheSocket) {
    helpertest::ManualClock time;
    HelperSettings settings;
    settings.clock = time.clock();
    // The checks run every 20 ms of real time, but the idle time is measured on the manual clock,
    // so a minute passes without waiting for it.
    settings.idleCheckIntervalMs = 20;
    ASSERT_TRUE(startWith(settings)) << startError_.toStdString();
    std::optional<int> status;
    QObject::connect(helper_.get(), &HelperApplication::finished, [&](int code) { status = code; });

    // A request at 100 s; the check at 160 s finds 60 s idle, not more; the one at 175 s ends it.
    time.monotonic = 100;
    Client client(socketPath());
    ASSERT_TRUE(client.exchange(fetchFrame).has_value());
    time.monotonic = 160;
    // About 100 ms leaves room for several checks while the clock stands at 160. The idle time is
    // then exactly 60 s, and the limit has to be exceeded, not just reached.
    waitUntil([] { return false; }, 100);
    EXPECT_FALSE(status.has_value());
    // An open connection without requests keeps nothing alive.
    time.monotonic = 175;
    // At 175 the idle time is 75 s, so the next check ends the helper although this client is
    // still connected.
    ASSERT_TRUE(waitUntil([&] { return status.has_value(); }));
    EXPECT_EQ(*status, 0);
    EXPECT_EQ(source_.stops, 1);
    // The helper removes its socket file and closes the client by itself; the object still exists
    // here, so its destructor can't be the cause.
    EXPECT_FALSE(QFileInfo::exists(socketPath()));
    EXPECT_TRUE(client.closedByHelper());
}

TEST_F(HelperSocket, AFrameNotCompleteWithinTheLimitClosesItsConnection) {
    // The monotonic clock, counting its reads: a read after bytes arrive is the frame being timed.
    double now = 100;
    int reads = 0;
    HelperSettings settings;
    settings.clock = HelperClock{[&] { ++reads; return now; }, [] { return 1'700'000'000.0; }};
    settings.frameLimitSeconds = 5;
    // Frequent checks let the test see several of them quickly; the limit of 5 s is measured on
    // the counted clock and not in real time.
    settings.frameCheckIntervalMs = 5;
    ASSERT_TRUE(startWith(settings)) << startError_.toStdString();
    // Sends bytes and waits for the next clock read. The count is taken before writing, so a read
    // that follows at once is not missed. Changing `now` earlier could give the frame a later
    // start than the test means.
    const auto sendPart = [&](const QByteArray& bytes) {
        const int before = reads;
        client_->socket.write(bytes);
        return waitUntil([&] { return reads > before; });
    };
    // Waits until the clock has been read `count` more times, which shows that the helper has
    // looked at the present value of `now`. This replaces a fixed sleep that might be too short on
    // a loaded machine.
    const auto letChecksRun = [&](int count) {
        const int before = reads;
        return waitUntil([&] { return reads >= before + count; });
    };
    client_ = std::make_unique<Client>(socketPath());

    // Half a frame at 100 s, the rest 4.9 s later: in time, so it is served.
    ASSERT_TRUE(sendPart(fetchFrame.left(6)));
    // 104.9 less 100 is 4.9 s, just inside the limit of 5 s, so the connection must survive the
    // checks.
    now = 104.9;
    ASSERT_TRUE(letChecksRun(3));
    EXPECT_EQ(client_->socket.state(), QLocalSocket::ConnectedState);
    // The first six bytes were the header and two bytes of the body; the remainder completes the
    // frame and gets a normal answer.
    const auto reply = client_->exchange(fetchFrame.mid(6));
    ASSERT_TRUE(reply.has_value());
    EXPECT_TRUE(HelperCodec::decode<HelperMetricsResponse>(*reply).ok());

    // Three bytes of a header at 104.9 s and nothing more: closed once 5 s have passed, without a reply.
    ASSERT_TRUE(sendPart(fetchFrame.left(3)));
    // 4.9 s after the second frame began, but 9.8 s after the first one did. Staying connected
    // shows that each frame is timed from its own start and not from the start of the connection.
    now = 109.8;
    ASSERT_TRUE(letChecksRun(3));
    EXPECT_EQ(client_->socket.state(), QLocalSocket::ConnectedState);
    // 110 less 104.9 is 5.1 s, past the limit. Unlike a broken frame, an unfinished one is closed
    // without an answer.
    now = 110;
    EXPECT_FALSE(client_->nextReply().has_value());
    EXPECT_TRUE(client_->closedByHelper());
    // The service must learn of this close as well; otherwise the count would never return to
    // zero.
    EXPECT_TRUE(waitUntil([&] { return helper_->service()->connections().count() == 0; }));
}

#ifdef KESTREVANE_HELPER_EXECUTABLE
// Live: the built helper samples this machine and prints one line of JSON.
TEST(HelperExecutable, SelfTestPrintsOneJsonLine) {
    QProcess helper;
    helper.start(QStringLiteral(KESTREVANE_HELPER_EXECUTABLE), {QStringLiteral("--self-test")});
    ASSERT_TRUE(helper.waitForFinished(30000));
    EXPECT_EQ(helper.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(helper.exitCode(), 0) << helper.readAllStandardError().toStdString();
    const QByteArray output = helper.readAllStandardOutput();
    ASSERT_TRUE(output.endsWith('\n'));
    EXPECT_EQ(output.count('\n'), 1);
    // The output is the bare JSON with a line feed and no length header, so only the last byte is
    // cut off before decoding.
    const auto response = HelperCodec::decode<HelperMetricsResponse>(output.chopped(1));
    ASSERT_TRUE(response.ok()) << response.error.toStdString();
    EXPECT_EQ(response.value->helperVersion, QStringLiteral("self-test"));
    EXPECT_EQ(response.value->capabilities.size(), 5);
    ASSERT_TRUE(response.value->metrics.has_value());
    // Whatever this machine has: a sample of now, a sensor list (possibly empty), Now Playing off.
    const HelperMetrics& metrics = *response.value->metrics;
    // The sample carries wall clock time in seconds; the 120 s allow for a slow run between
    // sampling and this check.
    EXPECT_NEAR(metrics.sampledAt, QDateTime::currentSecsSinceEpoch(), 120);
    EXPECT_TRUE(metrics.sensors.readings.has_value());
    EXPECT_FALSE(metrics.nowPlaying.available);
}
#endif
