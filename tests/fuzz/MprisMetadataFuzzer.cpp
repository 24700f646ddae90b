// Player properties as D-Bus hands them over, built from the bytes: maps of the MPRIS keys (and
// others) to texts, lists, integers, doubles (not finite ones too), booleans, object paths, bytes,
// nested maps and variants inside variants. What the adapter reads must hold times that are finite
// and never negative and a finite volume, and the line it writes must stay small, parse, and give
// back its texts as the adapter cuts them.
#include "FuzzSupport.h"

#include "KestrevaneMediaAdapter/AdapterLine.h"
#include "nowplaying/AdapterLineParser.h"
#include "nowplaying/MprisMetadata.h"

#include <QDBusObjectPath>
#include <QDBusVariant>
#include <QStringList>

#include <cmath>
#include <cstdint>
#include <cstring>

using namespace kestrevane;

namespace {

class Input {
public:
    Input(const std::uint8_t* data, std::size_t size) : data_(data), size_(size) {}

    std::uint8_t byte() { return at_ < size_ ? data_[at_++] : 0; }
    bool done() const { return at_ >= size_; }

    template <typename T>
    T raw() {
        T value{};
        unsigned char bytes[sizeof(T)] = {};
        for (unsigned char& b : bytes) b = byte();
        std::memcpy(&value, bytes, sizeof(T));
        return value;
    }

    // A short text, sometimes repeated far past the adapter's cut.
    QString text() {
        const std::size_t length = std::min<std::size_t>(byte() % 48, size_ - std::min(at_, size_));
        QString piece = QString::fromUtf8(reinterpret_cast<const char*>(data_ + at_), qsizetype(length));
        at_ += length;
        const std::uint8_t repeat = byte();
        return repeat % 8 == 0 ? piece.repeated(1 + repeat * 8) : piece;
    }

private:
    const std::uint8_t* data_;
    std::size_t size_;
    std::size_t at_ = 0;
};

const char* const keys[] = {"xesam:title", "xesam:artist", "xesam:album", "mpris:artUrl", "mpris:trackid",
                            "mpris:length", "PlaybackStatus", "Metadata", "Position", "Volume"};

QVariantMap map(Input& in, int depth);

QVariant value(Input& in, int depth) {
    switch (in.byte() % 11) {
    case 0: return in.text();
    case 1: {
        QStringList list;
        for (int n = in.byte() % 8; n > 0; --n) list.append(in.text());
        return list;
    }
    case 2: return QVariant::fromValue(in.raw<qlonglong>());
    case 3: return in.raw<double>();
    case 4: return bool(in.byte() & 1);
    case 5: return depth < 4 ? QVariant::fromValue(QDBusVariant(value(in, depth + 1))) : QVariant();
    case 6: return QVariant::fromValue(QDBusObjectPath(QStringLiteral("/org/mpris/MediaPlayer2/Track/%1").arg(in.byte())));
    case 7: return depth < 4 ? QVariant(map(in, depth + 1)) : QVariant();
    case 8: return in.text().toUtf8();
    case 9: return QVariant::fromValue(in.raw<quint64>());
    default: return QVariant::fromValue(in.raw<std::int32_t>());
    }
}

QVariantMap map(Input& in, int depth) {
    QVariantMap result;
    for (int n = in.byte() % 12; n > 0 && !in.done(); --n) {
        const std::uint8_t pick = in.byte();
        const QString key = pick < 200 ? QString::fromLatin1(keys[pick % std::size(keys)]) : in.text();
        result.insert(key, value(in, depth));
    }
    return result;
}

bool sane(const std::optional<double>& time) { return !time || (std::isfinite(*time) && *time >= 0); }

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const bool ready = (fuzzsupport::silenceLog(), true);
    (void)ready;
    Input in(data, size);
    const QString identity = in.text();
    const QVariantMap properties = map(in, 0);
    mpris::PlayerProperties player = mpris::readPlayerProperties(properties);
    // A change signal's Metadata alone, as the stream reads it.
    mpris::readMetadata(mpris::metadataMap(value(in, 0)), player);
    if (!sane(player.lengthSec) || !sane(player.positionSec) || (player.volume && !std::isfinite(*player.volume))) {
        __builtin_trap();
    }

    const QByteArray line = adapterLine(&player, identity, std::nullopt, false);
    if (line.size() > 32 * 1024) {
        __builtin_trap();  // four cut texts and a few numbers never come near this
    }
    const auto parsed = parseAdapterLine(QString::fromUtf8(line));
    if (!parsed || parsed->title != cutOnCharacterBoundary(player.title) ||
        parsed->artist != cutOnCharacterBoundary(player.artist) || parsed->album != cutOnCharacterBoundary(player.album) ||
        parsed->appName != cutOnCharacterBoundary(identity) || parsed->hasTrack != !parsed->title.isEmpty()) {
        __builtin_trap();
    }
    return 0;
}
