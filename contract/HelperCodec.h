#pragma once
// JSON coding of the helper's messages, shared by the helper and its clients.
//
// Writing: compact JSON, members in field order, optional fields without a value left out (never
// null), dates as milliseconds since 1970, bytes as standard base64, enumerations as their names.
// A number that is not finite fails the whole encoding.
// Reading: members looked up by key, unknown members ignored, null read as "no value", integers
// accepted where numbers are expected, base64 read strictly. The lenient rules of the metrics
// response, the sensor list and the failure code are described at each reader.
#include "contract/HelperCodecResult.h"
#include "contract/HelperCommand.h"
#include "contract/HelperCommandResponse.h"
#include "contract/HelperFailure.h"
#include "contract/HelperMetrics.h"
#include "contract/HelperMetricsResponse.h"
#include "contract/HelperRequest.h"

#include <QByteArray>

namespace kestrevane {

class HelperCodec {
public:
    static HelperCodecResult<QByteArray> encode(const HelperDiskMetrics& value);
    static HelperCodecResult<QByteArray> encode(const HelperBatteryMetrics& value);
    static HelperCodecResult<QByteArray> encode(const HelperNamedMetric& value);
    static HelperCodecResult<QByteArray> encode(const HelperSensorReading& value);
    static HelperCodecResult<QByteArray> encode(const HelperSensorsMetrics& value);
    static HelperCodecResult<QByteArray> encode(const HelperGPUMetrics& value);
    static HelperCodecResult<QByteArray> encode(const HelperNowPlayingMetrics& value);
    static HelperCodecResult<QByteArray> encode(const HelperMetrics& value);
    static HelperCodecResult<QByteArray> encode(const HelperFailure& value);
    static HelperCodecResult<QByteArray> encode(const HelperMetricsResponse& value);
    static HelperCodecResult<QByteArray> encode(const HelperCommand& value);
    static HelperCodecResult<QByteArray> encode(const HelperCommandResponse& value);
    static HelperCodecResult<QByteArray> encode(const HelperRequest& value);

    // Defined for every record type above.
    template <class T>
    static HelperCodecResult<T> decode(const QByteArray& json);
};

template <> HelperCodecResult<HelperDiskMetrics> HelperCodec::decode<HelperDiskMetrics>(const QByteArray&);
template <> HelperCodecResult<HelperBatteryMetrics> HelperCodec::decode<HelperBatteryMetrics>(const QByteArray&);
template <> HelperCodecResult<HelperNamedMetric> HelperCodec::decode<HelperNamedMetric>(const QByteArray&);
template <> HelperCodecResult<HelperSensorReading> HelperCodec::decode<HelperSensorReading>(const QByteArray&);
template <> HelperCodecResult<HelperSensorsMetrics> HelperCodec::decode<HelperSensorsMetrics>(const QByteArray&);
template <> HelperCodecResult<HelperGPUMetrics> HelperCodec::decode<HelperGPUMetrics>(const QByteArray&);
template <> HelperCodecResult<HelperNowPlayingMetrics> HelperCodec::decode<HelperNowPlayingMetrics>(const QByteArray&);
template <> HelperCodecResult<HelperMetrics> HelperCodec::decode<HelperMetrics>(const QByteArray&);
template <> HelperCodecResult<HelperFailure> HelperCodec::decode<HelperFailure>(const QByteArray&);
template <> HelperCodecResult<HelperMetricsResponse> HelperCodec::decode<HelperMetricsResponse>(const QByteArray&);
template <> HelperCodecResult<HelperCommand> HelperCodec::decode<HelperCommand>(const QByteArray&);
template <> HelperCodecResult<HelperCommandResponse> HelperCodec::decode<HelperCommandResponse>(const QByteArray&);
template <> HelperCodecResult<HelperRequest> HelperCodec::decode<HelperRequest>(const QByteArray&);

} // namespace kestrevane
