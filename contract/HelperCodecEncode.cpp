// Writing the helper's messages as compact JSON.
#include "contract/HelperCodec.h"

#include <nlohmann/json.hpp>

#include <cmath>
#include <exception>

namespace kestrevane {
namespace {

using OrderedJson = nlohmann::ordered_json;

// Builds a JSON tree from a record, with one write() overload per record type; the records that
// contain others call the overloads for their parts. The ordered JSON type keeps members as they
// were inserted, so the order of the assignments is the order in the output. Failures are noted in
// `error` while the tree is still completed, and encodeRecord() then discards it.
class Writer {
public:
    // Names only the member, without a path: a bad `watts` reads the same whether it came from the
    // battery or the GPU.
    QString error;

    OrderedJson number(double value, const char* key) {
        // The library would write NaN and infinity as null, which the reader takes as a missing
        // member, so they are caught here.
        if (!std::isfinite(value)) {
            fail(QStringLiteral("%1 is not a finite number").arg(QLatin1String(key)));
            // A filler that lets the rest of the tree be built; it is not sent, because `error` is
            // set by now.
            return OrderedJson(0);
        }
        return OrderedJson(value);
    }

    // 1700000000.5 s becomes 1700000000500 ms. The check runs on the product, so a finite time
    // that overflows when multiplied is refused as well.
    OrderedJson date(double secondsSince1970, const char* key) { return number(secondsSince1970 * 1000.0, key); }

    static OrderedJson text(const QString& value) { return OrderedJson(value.toStdString()); }

    // toBase64() without options uses the standard alphabet with padding, the form the contract
    // asks for.
    static OrderedJson bytes(const QByteArray& value) { return OrderedJson(value.toBase64().toStdString()); }

    void fail(const QString& why) {
        // Keeps the first failure, so later ones in the same record do not hide it.
        if (error.isEmpty()) {
            error = why;
        }
    }

    OrderedJson write(const HelperDiskMetrics& v) {
        OrderedJson o = OrderedJson::object();
        o["readMBs"] = number(v.readMBs, "readMBs");
        o["writeMBs"] = number(v.writeMBs, "writeMBs");
        o["iops"] = number(v.iops, "iops");
        // Asks whether there is a value, not whether it is true: a false smartOK is written as
        // false, and only an unset one is left out. The same holds for the other optional flags
        // here.
        if (v.smartOK) {
            o["smartOK"] = *v.smartOK;
        }
        if (v.ioAvailable) {
            o["ioAvailable"] = *v.ioAvailable;
        }
        return o;
    }

    OrderedJson write(const HelperBatteryMetrics& v) {
        OrderedJson o = OrderedJson::object();
        o["present"] = v.present;
        o["chargePct"] = number(v.chargePct, "chargePct");
        o["isCharging"] = v.isCharging;
        // Written as an integer, like cycleCount, which is what the reader insists on; going
        // through number() would produce a value it refuses.
        o["timeRemainingMin"] = v.timeRemainingMin;
        o["watts"] = number(v.watts, "watts");
        o["cycleCount"] = v.cycleCount;
        o["healthPct"] = number(v.healthPct, "healthPct");
        o["condition"] = text(v.condition);
        o["tempC"] = number(v.tempC, "tempC");
        o["stateText"] = text(v.stateText);
        if (v.batteryWatts) {
            o["batteryWatts"] = number(*v.batteryWatts, "batteryWatts");
        }
        if (v.discharging) {
            o["discharging"] = *v.discharging;
        }
        return o;
    }

    OrderedJson write(const HelperNamedMetric& v) {
        OrderedJson o = OrderedJson::object();
        o["name"] = text(v.name);
        o["value"] = number(v.value, "value");
        o["detail"] = text(v.detail);
        return o;
    }

    OrderedJson write(const HelperSensorReading& v) {
        OrderedJson o = OrderedJson::object();
        o["id"] = text(v.id);
        o["name"] = text(v.name);
        o["unit"] = text(v.unit);
        // A single reading whose value is not finite fails the whole message that contains it, so
        // such readings have to be removed or given a number before encoding.
        o["value"] = number(v.value, "value");
        o["section"] = text(v.section);
        if (v.maximum) {
            o["maximum"] = number(*v.maximum, "maximum");
        }
        return o;
    }

    OrderedJson write(const HelperSensorsMetrics& v) {
        OrderedJson o = OrderedJson::object();
        o["cpuTempC"] = number(v.cpuTempC, "cpuTempC");
        o["gpuTempC"] = number(v.gpuTempC, "gpuTempC");
        OrderedJson fans = OrderedJson::array();
        // Filled by hand because list() calls write() on each item, and there is no overload for
        // plain integers.
        for (std::int64_t rpm : v.fanRPMs) {
            fans.push_back(rpm);
        }
        o["fanRPMs"] = std::move(fans);
        o["fanCount"] = v.fanCount;
        o["sensorCount"] = v.sensorCount;
        o["thermalPressure"] = text(v.thermalPressure);
        // An empty list still gives an empty array, and the reader needs that, since `extra` is
        // required there.
        o["extra"] = list(v.extra);
        if (v.cpuHottestC) {
            o["cpuHottestC"] = number(*v.cpuHottestC, "cpuHottestC");
        }
        if (v.readingAt) {
            o["readingAt"] = date(*v.readingAt, "readingAt");
        }
        if (v.discovering) {
            o["discovering"] = *v.discovering;
        }
        // Unset and empty differ: an unset list leaves the member out, an empty one is written as
        // an empty array, and the reader keeps the two apart.
        if (v.readings) {
            o["readings"] = list(*v.readings);
        }
        return o;
    }

    // The optional members sit at their field's place among the others. That fixes the output's
    // order only; the reader finds members by key.
    OrderedJson write(const HelperGPUMetrics& v) {
        OrderedJson o = OrderedJson::object();
        o["utilisation"] = number(v.utilisation, "utilisation");
        if (v.utilisationAvailable) {
            o["utilisationAvailable"] = *v.utilisationAvailable;
        }
        o["temperatureC"] = number(v.temperatureC, "temperatureC");
        o["watts"] = number(v.watts, "watts");
        if (v.memoryInUseGB) {
            o["memoryInUseGB"] = number(*v.memoryInUseGB, "memoryInUseGB");
        }
        if (v.coreDescription) {
            o["coreDescription"] = text(*v.coreDescription);
        }
        return o;
    }

    OrderedJson write(const HelperNowPlayingMetrics& v) {
        OrderedJson o = OrderedJson::object();
        o["hasTrack"] = v.hasTrack;
        o["available"] = v.available;
        o["title"] = text(v.title);
        o["artist"] = text(v.artist);
        o["album"] = text(v.album);
        // Artwork grows by about a third in base64: 3 bytes become 4 characters.
        if (v.artworkData) {
            o["artworkData"] = bytes(*v.artworkData);
        }
        o["positionSeconds"] = number(v.positionSeconds, "positionSeconds");
        o["durationSeconds"] = number(v.durationSeconds, "durationSeconds");
        o["isPlaying"] = v.isPlaying;
        o["volume"] = number(v.volume, "volume");
        o["appName"] = text(v.appName);
        if (v.unavailableReason) {
            o["unavailableReason"] = text(*v.unavailableReason);
        }
        return o;
    }

    // The parts are written by the same Writer, so one number that is not finite in any of them
    // fails the complete sample.
    OrderedJson write(const HelperMetrics& v) {
        OrderedJson o = OrderedJson::object();
        o["sampledAt"] = date(v.sampledAt, "sampledAt");
        o["disk"] = write(v.disk);
        o["battery"] = write(v.battery);
        o["sensors"] = write(v.sensors);
        o["gpu"] = write(v.gpu);
        o["nowPlaying"] = write(v.nowPlaying);
        return o;
    }

    OrderedJson write(const HelperFailure& v) {
        OrderedJson o = OrderedJson::object();
        // The reader turns a name it does not know into "unavailable", so a code added on one side
        // only still arrives, but as that.
        o["code"] = text(rawValue(v.code));
        o["message"] = text(v.message);
        return o;
    }

    OrderedJson write(const HelperMetricsResponse& v) {
        OrderedJson o = OrderedJson::object();
        o["protocolVersion"] = v.protocolVersion;
        o["helperVersion"] = text(v.helperVersion);
        // Written even when empty, so the member is always present.
        OrderedJson capabilities = OrderedJson::array();
        for (HelperCapability capability : v.capabilities) {
            capabilities.push_back(text(rawValue(capability)));
        }
        o["capabilities"] = std::move(capabilities);
        // Metrics and failure are independent of each other: both, one or neither may be written.
        if (v.metrics) {
            o["metrics"] = write(*v.metrics);
        }
        if (v.failure) {
            o["failure"] = write(*v.failure);
        }
        return o;
    }

    OrderedJson write(const HelperCommand& v) {
        OrderedJson o = OrderedJson::object();
        o["kind"] = text(rawValue(v.kind));
        if (v.value) {
            o["value"] = number(*v.value, "value");
        }
        return o;
    }

    OrderedJson write(const HelperCommandResponse& v) {
        OrderedJson o = OrderedJson::object();
        o["succeeded"] = v.succeeded;
        if (v.failure) {
            o["failure"] = write(*v.failure);
        }
        return o;
    }

    OrderedJson write(const HelperRequest& v) {
        OrderedJson o = OrderedJson::object();
        o["operation"] = text(rawValue(v.operation));
        // Written whenever it is set, whatever the operation; the reader takes notice of it only
        // for performCommand.
        if (v.command) {
            o["command"] = write(*v.command);
        }
        return o;
    }

private:
    // The item type picks the write() overload, and the order of the list is kept.
    template <class T>
    OrderedJson list(const QList<T>& items) {
        OrderedJson array = OrderedJson::array();
        for (const T& item : items) {
            array.push_back(write(item));
        }
        return array;
    }
};

// The shared body of the encode() overloads: build the tree, check for a noted failure, and only
// then turn it into bytes, so a caller gets either a complete message or an error, not a part.
template <class T>
HelperCodecResult<QByteArray> encodeRecord(const T& value) {
    try {
        Writer writer;
        const OrderedJson json = writer.write(value);
        if (!writer.error.isEmpty()) {
            return HelperCodecResult<QByteArray>::failure(writer.error);
        }
        // An indent of -1 gives compact output on one line, `false` leaves non-ASCII characters as
        // UTF-8 instead of escaping them, and `replace` puts the replacement character where the
        // text is not valid UTF-8, where the default handler would throw.
        const std::string text = json.dump(-1, ' ', false, nlohmann::ordered_json::error_handler_t::replace);
        return HelperCodecResult<QByteArray>::success(QByteArray::fromStdString(text));
    } catch (const std::exception& error) {
        return HelperCodecResult<QByteArray>::failure(QString::fromUtf8(error.what()));
    }
}

} // namespace

// One overload per record type, each needing a matching write() in Writer. A new message type
// needs a declaration in the header, a line here, and a reader and a macro line on the decoding
// side.
HelperCodecResult<QByteArray> HelperCodec::encode(const HelperDiskMetrics& value) { return encodeRecord(value); }
HelperCodecResult<QByteArray> HelperCodec::encode(const HelperBatteryMetrics& value) { return encodeRecord(value); }
HelperCodecResult<QByteArray> HelperCodec::encode(const HelperNamedMetric& value) { return encodeRecord(value); }
HelperCodecResult<QByteArray> HelperCodec::encode(const HelperSensorReading& value) { return encodeRecord(value); }
HelperCodecResult<QByteArray> HelperCodec::encode(const HelperSensorsMetrics& value) { return encodeRecord(value); }
HelperCodecResult<QByteArray> HelperCodec::encode(const HelperGPUMetrics& value) { return encodeRecord(value); }
HelperCodecResult<QByteArray> HelperCodec::encode(const HelperNowPlayingMetrics& value) { return encodeRecord(value); }
HelperCodecResult<QByteArray> HelperCodec::encode(const HelperMetrics& value) { return encodeRecord(value); }
HelperCodecResult<QByteArray> HelperCodec::encode(const HelperFailure& value) { return encodeRecord(value); }
HelperCodecResult<QByteArray> HelperCodec::encode(const HelperMetricsResponse& value) { return encodeRecord(value); }
HelperCodecResult<QByteArray> HelperCodec::encode(const HelperCommand& value) { return encodeRecord(value); }
HelperCodecResult<QByteArray> HelperCodec::encode(const HelperCommandResponse& value) { return encodeRecord(value); }
HelperCodecResult<QByteArray> HelperCodec::encode(const HelperRequest& value) { return encodeRecord(value); }

} // namespace kestrevane
