// Bytes from the media adapter's output: the line buffer cuts them, under a small cap so the
// discarding of long lines is reached, and each line goes through the line parser. A parsed
// snapshot must hold only finite numbers, a volume within 0...1 and a track exactly when there is
// a title, and written back as the media adapter writes it, it must read back the same (its texts
// cut as the adapter cuts them). The fallback's reply reader gets the same bytes as one reply.
#include "FuzzSupport.h"

#include "nowplaying/AdapterLineParser.h"
#include "nowplaying/FallbackReply.h"
#include "nowplaying/NowPlayingLineAccumulator.h"

#include "KestrevaneMediaAdapter/AdapterLine.h"

#include <cmath>
#include <cstdint>

using namespace kestrevane;

namespace {

// The adapter's line for the snapshot, read back: the snapshot again, with the adapter's cuts.
void checkRoundTrip(const NowPlayingSnapshot& s) {
    for (const QString* text : {&s.title, &s.artist, &s.album, &s.appName}) {
        if (!text->isValidUtf16()) {
            return;  // a lone surrogate from a JSON escape has no UTF-8 form to write
        }
    }
    mpris::PlayerProperties player;
    player.title = s.title;
    player.artist = s.artist;
    player.album = s.album;
    player.lengthSec = s.durationSec;
    player.positionSec = s.positionSec;
    player.playbackStatus = s.isPlaying ? QStringLiteral("Playing") : QStringLiteral("Paused");
    player.volume = s.volume;
    const QByteArray line = adapterLine(&player, s.appName, s.artworkPNG, true);
    NowPlayingSnapshot expected = s;
    expected.title = cutOnCharacterBoundary(s.title);
    expected.artist = cutOnCharacterBoundary(s.artist);
    expected.album = cutOnCharacterBoundary(s.album);
    expected.appName = cutOnCharacterBoundary(s.appName);
    expected.hasTrack = !expected.title.isEmpty();
    const auto again = parseAdapterLine(QString::fromUtf8(line));
    if (!again || !(*again == expected)) {
        __builtin_trap();
    }
}

void check(const NowPlayingSnapshot& s) {
    if (!std::isfinite(s.positionSec) || !std::isfinite(s.durationSec) || !(s.volume >= 0 && s.volume <= 1) ||
        s.hasTrack != !s.title.isEmpty() || !(s.available)) {
        __builtin_trap();
    }
    checkRoundTrip(s);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const bool ready = (fuzzsupport::silenceLog(), true);
    (void)ready;
    const QByteArray bytes(reinterpret_cast<const char*>(data), qsizetype(size));
    NowPlayingLineAccumulator accumulator;
    // Two reads, split where the first byte says, to exercise lines that span reads.
    const qsizetype split = size > 0 ? qsizetype(data[0]) % (qsizetype(size) + 1) : 0;
    for (const QByteArray& chunk : {bytes.left(split), bytes.mid(split)}) {
        for (const QString& line : accumulator.append(chunk, 4096)) {
            if (const auto snapshot = parseAdapterLine(line)) {
                check(*snapshot);
            }
        }
        if (accumulator.pendingBytes() > 4096) {
            __builtin_trap();
        }
    }
    const std::vector<FallbackApp> players{FallbackApp::spotify, FallbackApp::music};
    const std::vector<AppResult> results = parseFallbackOutput(0, QString::fromUtf8(bytes), players);
    if (results.size() != players.size()) {
        __builtin_trap();
    }
    const FallbackChoice choice = chooseFallbackResult(results);
    if (!std::isfinite(choice.snapshot.positionSec) || !std::isfinite(choice.snapshot.durationSec) ||
        !(choice.snapshot.volume >= 0 && choice.snapshot.volume <= 1)) {
        __builtin_trap();
    }
    return 0;
}
