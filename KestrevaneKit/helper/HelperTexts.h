#pragma once
// Everything the helper says to people, on standard error, in the log or in its answers; shared by
// the helper executable and the privileged metrics collector it serves.
namespace kestrevane::helpertexts {

inline constexpr const char* selfTestFailed = "Kestrevane Helper self-test failed: ";
inline constexpr const char* encodingFailure = "Kestrevane Helper encoding failure: ";
inline constexpr const char* commandResponseUnencodable = "Kestrevane Helper could not encode a command response.";
inline constexpr const char* runLoopEnded = "Kestrevane Helper run loop ended unexpectedly.";
inline constexpr const char* cannotListen = "Kestrevane Helper cannot listen: ";

inline constexpr const char* metricsUnencodable = "Metrics could not be encoded.";
inline constexpr const char* commandUndecodable = "The command could not be decoded.";
inline constexpr const char* responseUnencodable = "The response could not be encoded.";
inline constexpr const char* nowPlayingDisabled = "Now Playing is disabled.";

// Log lines (after "Kestrevane: ") when the helper refuses every client.
inline constexpr const char* refusingNoTeam = "helper refuses every client: no Team ID configured";
inline constexpr const char* refusingMalformedTeam = "helper refuses every client: the Team ID is malformed";
inline constexpr const char* refusingNoApplication = "helper refuses every client: the application's path is unknown";

} // namespace kestrevane::helpertexts
