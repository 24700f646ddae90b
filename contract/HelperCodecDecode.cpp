// Reading the helper's messages from JSON, with the contract's strict and lenient rules.
#include "contract/HelperCodec.h"

#include "contract/KestrevaneHelperContract.h"
#include "contract/StrictBase64.h"

#include <nlohmann/json.hpp>

#include <cmath>
#include <cstdint>
#include <exception>
#include <limits>

namespace kestrevane {
namespace {

using Json = nlohmann::json;

// A date member: milliseconds since 1970 in the JSON, seconds since 1970 in the record.
struct DateSeconds {
    // A type of its own, so that overload resolution picks the read() that divides by 1000. Read
    // as a plain double, the member would stay in milliseconds.
    double seconds = 0;
};

// Walks a parsed document into the records. There is one read() overload per type, and required()
// and optional() choose it by the type of the field they fill, so a new field type needs only a
// new overload. Record readers chain their members with && and stop at the first failure, which
// can leave `out` partly filled; the return value decides whether it may be used.
class Reader {
public:
    // Empty as long as nothing has failed; otherwise the message with the path of keys that leads
    // to the bad value.
    QString error;

    // Returns false so that callers can write `return fail(...)`. Only the first message is kept,
    // as that is the cause.
    bool fail(const QString& why) {
        if (error.isEmpty()) {
            error = why;
        }
        return false;
    }

    // The member `key` of `object`, or nothing when it is missing or null.
    static const Json* member(const Json& object, const char* key) {
        // On a value that is not an object, find() returns end(), so the answer is then nothing.
        // The pointer returned points into `object` and is valid only as long as that document
        // lives.
        const auto it = object.find(key);
        if (it == object.end() || it->is_null()) {
            return nullptr;
        }
        return &*it;
    }

    // Missing and null count as the same failure. A value that is there but does not read gets the
    // key put before its message by within().
    template <class T>
    bool required(const Json& object, const char* key, T& out) {
        const Json* value = member(object, key);
        if (value == nullptr) {
            return fail(QStringLiteral("%1: missing").arg(QLatin1String(key)));
        }
        return within(key, [&] { return read(*value, out); });
    }

    // Only absence is forgiven: a member that is present with the wrong kind of value still fails.
    // `out` is cleared first and set only after a complete read, so it holds neither an older
    // value nor half a new one.
    template <class T>
    bool optional(const Json& object, const char* key, std::optional<T>& out) {
        out.reset();
        const Json* value = member(object, key);
        if (value == nullptr) {
            return true;
        }
        T item{};
        if (!within(key, [&] { return read(*value, item); })) {
            return false;
        }
        out = std::move(item);
        return true;
    }

    bool read(const Json& v, double& out) {
        if (!v.is_number()) {
            return fail(QStringLiteral("expected a number"));
        }
        // `out` is written before the check, so after a failure it may hold the refused number.
        out = v.get<double>();
        if (!std::isfinite(out)) {
            return fail(QStringLiteral("number out of range"));
        }
        return true;
    }

    bool read(const Json& v, std::int64_t& out) {
        // The parser stores integers without a minus sign as unsigned, and is_number_integer() is
        // true for those too, so this branch has to come first. Without the range check
        // 9223372036854775808, one above the largest signed value, would turn negative in the
        // cast.
        if (v.is_number_unsigned()) {
            const auto unsignedValue = v.get<std::uint64_t>();
            if (unsignedValue > std::uint64_t(std::numeric_limits<std::int64_t>::max())) {
                return fail(QStringLiteral("integer out of range"));
            }
            out = std::int64_t(unsignedValue);
            return true;
        }
        // Reached by negative integers. A number written with a fraction or exponent is a float to
        // the parser, so 12.0 is refused where an integer is expected.
        if (v.is_number_integer()) {
            out = v.get<std::int64_t>();
            return true;
        }
        return fail(QStringLiteral("expected an integer"));
    }

    bool read(const Json& v, bool& out) {
        // Numbers do not stand in for truth values: 0 and 1 fail.
        if (!v.is_boolean()) {
            return fail(QStringLiteral("expected true or false"));
        }
        out = v.get<bool>();
        return true;
    }

    bool read(const Json& v, QString& out) {
        if (!v.is_string()) {
            return fail(QStringLiteral("expected a string"));
        }
        out = QString::fromStdString(v.get_ref<const std::string&>());
        return true;
    }

    bool read(const Json& v, QByteArray& out) {
        if (!v.is_string()) {
            return fail(QStringLiteral("expected base64 text"));
        }
        auto decoded = decodeStrictBase64(QByteArray::fromStdString(v.get_ref<const std::string&>()));
        if (!decoded) {
            return fail(QStringLiteral("not valid base64"));
        }
        out = std::move(*decoded);
        return true;
    }

    bool read(const Json& v, DateSeconds& out) {
        double milliseconds = 0;
        if (!read(v, milliseconds)) {
            return false;
        }
        // 1700000000500 in the JSON becomes 1700000000.5 here; the writer's date() does the
        // reverse.
        out.seconds = milliseconds / 1000.0;
        return true;
    }

    bool read(const Json& v, HelperCommandKind& out) {
        QString text;
        if (!read(v, text)) {
            return false;
        }
        // An unknown kind is an error, unlike an unknown failure code below, which has a fallback.
        const auto kind = helperCommandKindFromRawValue(text);
        if (!kind) {
            return fail(QStringLiteral("unknown command kind \"%1\"").arg(text));
        }
        out = *kind;
        return true;
    }

    // An unknown failure code reads as "unavailable"; a value that is not a string fails.
    bool read(const Json& v, HelperFailure::Code& out) {
        QString text;
        if (!read(v, text)) {
            return false;
        }
        // The fallback lets a HelperFailure with an unknown code still read, so its message is not
        // lost.
        out = helperFailureCodeFromRawValue(text).value_or(HelperFailure::Code::unavailable);
        return true;
    }

    // One bad element fails the whole list. Its index serves as the key in the message, so a third
    // entry of `extra` without a value gives "extra: 2: value: missing". Sensor readings do not
    // fail on their own, so an element that is not an object becomes a blank entry and the list
    // keeps its length.
    template <class T>
    bool read(const Json& v, QList<T>& out) {
        out.clear();
        if (!v.is_array()) {
            return fail(QStringLiteral("expected an array"));
        }
        out.reserve(qsizetype(v.size()));
        std::size_t index = 0;
        for (const Json& element : v) {
            T item{};
            if (!within(std::to_string(index).c_str(), [&] { return read(element, item); })) {
                return false;
            }
            out.append(std::move(item));
            ++index;
        }
        return true;
    }

    // object() comes first in each record, so that a wrong kind of value is reported as such and
    // not as its first member missing.
    bool read(const Json& v, HelperDiskMetrics& out) {
        return object(v) && required(v, "readMBs", out.readMBs) && required(v, "writeMBs", out.writeMBs)
               && required(v, "iops", out.iops) && optional(v, "smartOK", out.smartOK)
               && optional(v, "ioAvailable", out.ioAvailable);
    }

    // timeRemainingMin and cycleCount go through the integer overload, the other numbers through
    // the floating-point one. Only the last two members may be absent.
    bool read(const Json& v, HelperBatteryMetrics& out) {
        return object(v) && required(v, "present", out.present) && required(v, "chargePct", out.chargePct)
               && required(v, "isCharging", out.isCharging) && required(v, "timeRemainingMin", out.timeRemainingMin)
               && required(v, "watts", out.watts) && required(v, "cycleCount", out.cycleCount)
               && required(v, "healthPct", out.healthPct) && required(v, "condition", out.condition)
               && required(v, "tempC", out.tempC) && required(v, "stateText", out.stateText)
               && optional(v, "batteryWatts", out.batteryWatts) && optional(v, "discharging", out.discharging);
    }

    bool read(const Json& v, HelperNamedMetric& out) {
        return object(v) && required(v, "name", out.name) && required(v, "value", out.value)
               && required(v, "detail", out.detail);
    }

    // Never fails: what is missing, null or of the wrong kind becomes empty text, not-a-number, or
    // no maximum.
    bool read(const Json& v, HelperSensorReading& out) {
        out = HelperSensorReading{};
        if (!v.is_object()) {
            return true;
        }
        const auto text = [&](const char* key) {
            const Json* value = member(v, key);
            return value != nullptr && value->is_string() ? QString::fromStdString(value->get_ref<const std::string&>())
                                                          : QString();
        };
        const auto number = [&](const char* key) -> std::optional<double> {
            const Json* value = member(v, key);
            if (value == nullptr || !value->is_number()) {
                return std::nullopt;
            }
            const double result = value->get<double>();
            return std::isfinite(result) ? std::optional<double>(result) : std::nullopt;
        };
        out.id = text("id");
        out.name = text("name");
        out.unit = text("unit");
        // Not-a-number marks a reading without a usable value. The writer refuses such numbers, so
        // a reading decoded this way cannot be encoded again as it stands.
        out.value = number("value").value_or(std::numeric_limits<double>::quiet_NaN());
        out.section = text("section");
        out.maximum = number("maximum");
        return true;
    }

    bool read(const Json& v, HelperSensorsMetrics& out) {
        // The record keeps plain seconds, so the date is read into a DateSeconds first to get the
        // conversion, then copied below if there was one.
        std::optional<DateSeconds> readingAt;
        const bool ok = object(v) && required(v, "cpuTempC", out.cpuTempC) && required(v, "gpuTempC", out.gpuTempC)
                        && required(v, "fanRPMs", out.fanRPMs) && required(v, "fanCount", out.fanCount)
                        && required(v, "sensorCount", out.sensorCount)
                        && required(v, "thermalPressure", out.thermalPressure) && required(v, "extra", out.extra)
                        && optional(v, "cpuHottestC", out.cpuHottestC) && optional(v, "readingAt", readingAt)
                        && optional(v, "discovering", out.discovering) && optional(v, "readings", out.readings);
        if (readingAt) {
            out.readingAt = readingAt->seconds;
        }
        return ok;
    }

    bool read(const Json& v, HelperGPUMetrics& out) {
        return object(v) && required(v, "utilisation", out.utilisation)
               && optional(v, "utilisationAvailable", out.utilisationAvailable)
               && required(v, "temperatureC", out.temperatureC) && required(v, "watts", out.watts)
               && optional(v, "memoryInUseGB", out.memoryInUseGB) && optional(v, "coreDescription", out.coreDescription);
    }

    // Artwork that is present but is not valid base64 fails this record, and with it the metrics
    // that contain it.
    bool read(const Json& v, HelperNowPlayingMetrics& out) {
        return object(v) && required(v, "hasTrack", out.hasTrack) && required(v, "available", out.available)
               && required(v, "title", out.title) && required(v, "artist", out.artist)
               && required(v, "album", out.album) && optional(v, "artworkData", out.artworkData)
               && required(v, "positionSeconds", out.positionSeconds)
               && required(v, "durationSeconds", out.durationSeconds) && required(v, "isPlaying", out.isPlaying)
               && required(v, "volume", out.volume) && required(v, "appName", out.appName)
               && optional(v, "unavailableReason", out.unavailableReason);
    }

    // All five parts must be there; a sample without, say, a battery object does not read, even if
    // the other four do.
    bool read(const Json& v, HelperMetrics& out) {
        DateSeconds sampledAt;
        const bool ok = object(v) && required(v, "sampledAt", sampledAt) && required(v, "disk", out.disk)
                        && required(v, "battery", out.battery) && required(v, "sensors", out.sensors)
                        && required(v, "gpu", out.gpu) && required(v, "nowPlaying", out.nowPlaying);
        out.sampledAt = sampledAt.seconds;
        return ok;
    }

    bool read(const Json& v, HelperFailure& out) {
        return object(v) && required(v, "code", out.code) && required(v, "message", out.message);
    }

    // The response is usable whenever it holds an integer protocolVersion: the version text, the
    // capabilities and the failure are read leniently, and the sample only for the current version.
    bool read(const Json& v, HelperMetricsResponse& out) {
        out = HelperMetricsResponse{};
        // The only step that can fail a response whatever its version; what follows up to the
        // metrics falls back to defaults.
        if (!object(v) || !required(v, "protocolVersion", out.protocolVersion)) {
            return false;
        }
        if (const Json* version = member(v, "helperVersion"); version != nullptr && version->is_string()) {
            out.helperVersion = QString::fromStdString(version->get_ref<const std::string&>());
        }
        if (const Json* capabilities = member(v, "capabilities"); capabilities != nullptr) {
            out.capabilities = lenientCapabilities(*capabilities);
        }
        if (const Json* failure = member(v, "failure"); failure != nullptr) {
            // A reader of its own keeps a malformed failure from leaving its message in this
            // reader's `error`. Such a failure is dropped and the response still reads.
            Reader inner;
            HelperFailure value;
            if (inner.read(*failure, value)) {
                out.failure = value;
            }
        }
        // For another version the metrics are not looked at, so the response succeeds with none
        // and the caller can still see which version answered. For the current version absent
        // metrics are fine, but malformed ones fail the response.
        if (out.protocolVersion == KestrevaneHelperContract::protocolVersion) {
            return optional(v, "metrics", out.metrics);
        }
        return true;
    }

    bool read(const Json& v, HelperCommand& out) {
        return object(v) && required(v, "kind", out.kind) && optional(v, "value", out.value);
    }

    // The failure is read strictly here: a malformed one fails the whole response, where a metrics
    // response would drop it.
    bool read(const Json& v, HelperCommandResponse& out) {
        return object(v) && required(v, "succeeded", out.succeeded) && optional(v, "failure", out.failure);
    }

    // The envelope must name a known operation; a command that does not read leaves `command` empty.
    bool read(const Json& v, HelperRequest& out) {
        out = HelperRequest{};
        QString operation;
        if (!object(v) || !required(v, "operation", operation)) {
            return false;
        }
        const auto known = helperRequestOperationFromRawValue(operation);
        if (!known) {
            return fail(QStringLiteral("operation: unknown operation \"%1\"").arg(operation));
        }
        out.operation = *known;
        // For the other operations a `command` member is ignored, whatever it holds.
        if (out.operation == HelperRequestOperation::performCommand) {
            if (const Json* command = member(v, "command"); command != nullptr) {
                // As with the failure above, a separate reader swallows the error. A missing, null
                // or malformed command therefore looks the same to the caller: performCommand with
                // an empty `command`.
                Reader inner;
                HelperCommand value;
                if (inner.read(*command, value)) {
                    out.command = value;
                }
            }
        }
        return true;
    }

private:
    bool object(const Json& v) { return v.is_object() || fail(QStringLiteral("expected an object")); }

    // Runs `body` and, if it fails, puts `key` before its message. As each level adds its own key
    // on the way out, a battery without chargePct ends up as "metrics: battery: chargePct:
    // missing". `error` is emptied first because fail() keeps only the first message; an earlier
    // one is put back afterwards and wins.
    template <class Body>
    bool within(const char* key, Body body) {
        const QString outer = error;
        error.clear();
        if (body()) {
            error = outer;
            return true;
        }
        // Passing both parts to one arg() call matters: chained calls would also replace a "%2"
        // that came in with the text of the message.
        error = outer.isEmpty() ? QStringLiteral("%1: %2").arg(QLatin1String(key), error) : outer;
        return false;
    }

    // Two passes, because the rules differ: a single element that is not a string empties the
    // whole list, while an unknown name is only skipped. One known and one unknown name give one
    // entry; add a number and there are none. Order and repeats are kept.
    static QList<HelperCapability> lenientCapabilities(const Json& v) {
        QList<HelperCapability> result;
        if (!v.is_array()) {
            return result;
        }
        for (const Json& element : v) {
            if (!element.is_string()) {
                return {};
            }
        }
        for (const Json& element : v) {
            if (auto capability = helperCapabilityFromRawValue(QString::fromStdString(element.get_ref<const std::string&>()))) {
                result.append(*capability);
            }
        }
        return result;
    }
};

// The shared body of the decoders: parse, read into a fresh value, and turn failures into a
// result, so that no standard exception reaches the caller.
template <class T>
HelperCodecResult<T> decodeRecord(const QByteArray& bytes) {
    try {
        // The last argument turns off parse exceptions; broken or empty input, or text after the
        // document, comes back as a discarded value.
        const Json json = Json::parse(bytes.constBegin(), bytes.constEnd(), nullptr, false);
        if (json.is_discarded()) {
            return HelperCodecResult<T>::failure(QStringLiteral("not valid JSON"));
        }
        Reader reader;
        // Several readers do not reset fields that are absent from the JSON, so they rely on
        // starting from a default value.
        T value{};
        if (!reader.read(json, value)) {
            return HelperCodecResult<T>::failure(reader.error);
        }
        return HelperCodecResult<T>::success(std::move(value));
    } catch (const std::exception& error) {
        return HelperCodecResult<T>::failure(QString::fromUtf8(error.what()));
    }
}

} // namespace

// The header declares thirteen specialisations, and each needs a line below. One that is declared
// but not defined compiles and then fails to link where it is used.
#define KESTREVANE_DECODER(Type)                                                  \
    template <>                                                                   \
    HelperCodecResult<Type> HelperCodec::decode<Type>(const QByteArray& json) {  \
        return decodeRecord<Type>(json);                                          \
    }

KESTREVANE_DECODER(HelperDiskMetrics)
KESTREVANE_DECODER(HelperBatteryMetrics)
KESTREVANE_DECODER(HelperNamedMetric)
KESTREVANE_DECODER(HelperSensorReading)
KESTREVANE_DECODER(HelperSensorsMetrics)
KESTREVANE_DECODER(HelperGPUMetrics)
KESTREVANE_DECODER(HelperNowPlayingMetrics)
KESTREVANE_DECODER(HelperMetrics)
KESTREVANE_DECODER(HelperFailure)
KESTREVANE_DECODER(HelperMetricsResponse)
KESTREVANE_DECODER(HelperCommand)
KESTREVANE_DECODER(HelperCommandResponse)
KESTREVANE_DECODER(HelperRequest)

#undef KESTREVANE_DECODER

} // namespace kestrevane
