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
inline constexpr const char* volumeMissing = "Volume is missing.";
inline constexpr const char* interestMissing = "Interest is missing.";

// Log lines (after "Kestrevane: ") when the helper refuses every client.
inline constexpr const char* refusingNoTeam = "helper refuses every client: no Team ID configured";
inline constexpr const char* refusingMalformedTeam = "helper refuses every client: the Team ID is malformed";
inline constexpr const char* refusingNoApplication = "helper refuses every client: the application's path is unknown";

// Log lines (after "Kestrevane: ") about a refused client: "helper refused a client: uid 1000,
// executable /usr/bin/nc (another program); 3 more refused since the last line".
inline constexpr const char* refusedClient = "helper refused a client: ";
inline constexpr const char* refusedPeer = "uid %1, executable %2 (%3)";
inline constexpr const char* refusedSinceLastLine = "; %1 more refused since the last line";
inline constexpr const char* unknownUid = "unknown";
inline constexpr const char* unknownExecutable = "unknown";
inline constexpr const char* refusalEveryone = "every client is refused";
inline constexpr const char* refusalNoCredentials = "no peer credentials";
inline constexpr const char* refusalOtherUser = "another user";
inline constexpr const char* refusalUnknownExecutable = "its executable cannot be read";
inline constexpr const char* refusalOtherExecutable = "not the application";

} // namespace kestrevane::helpertexts
