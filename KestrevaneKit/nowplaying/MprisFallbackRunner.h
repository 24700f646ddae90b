#pragma once
// The scripting fallback over MPRIS: `spotify` is the player that owns
// org.mpris.MediaPlayer2.spotify, `music` the first other MPRIS player on the bus, named by its
// MPRIS Identity. Each player is
// asked with one call that gives up after a second, so a hung player never holds up the worker,
// and its answer is written as a reply record (a refusal of the bus becomes a refusal record).
#include "nowplaying/FallbackRunner.h"

#include <QDBusConnection>

namespace kestrevane {

class MprisFallbackRunner final : public FallbackRunner {
public:
    static constexpr int callTimeoutMs = 1000;

    explicit MprisFallbackRunner(const QDBusConnection& bus = QDBusConnection::sessionBus());

    std::vector<FallbackApp> runningPlayers() override;
    std::optional<FallbackRun> poll(const std::vector<FallbackApp>& players) override;
    void command(FallbackApp app, const QString& command) override;

private:
    // The bus name that stands for the player now, or empty.
    QString busName(FallbackApp app);
    // The player's reply record; `ownName` gets the name it gives itself (not for Spotify).
    QString record(FallbackApp app, QString& ownName);
    QString identity(const QString& busName);

    QDBusConnection bus_;
};

} // namespace kestrevane
