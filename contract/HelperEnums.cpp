/*
 * Converts four enums of the helper contract to and from the text names that stand for them. Each
 * enum has one table of value and name pairs; nameOf searches it by value and lookUp by text, so
 * both directions share one spelling. The public overloads at the end only pick the table.
 */
#include "contract/HelperCapability.h"
#include "contract/HelperCommandKind.h"
#include "contract/HelperFailure.h"
#include "contract/HelperRequest.h"

#include <utility>

namespace kestrevane {
namespace {

// Returns the first row whose name equals the text exactly, case included: "diskIO" is found,
// "DiskIO" is not. Unknown or empty text gives nothing. N is deduced from the array, so adding a
// row needs no count to be updated.
template <class Enum, std::size_t N>
std::optional<Enum> lookUp(const std::pair<Enum, const char*> (&table)[N], const QString& text) {
    for (const auto& [value, name] : table) {
        if (text == QLatin1String(name)) {
            return value;
        }
    }
    return std::nullopt;
}

template <class Enum, std::size_t N>
QString nameOf(const std::pair<Enum, const char*> (&table)[N], Enum value) {
    for (const auto& [candidate, name] : table) {
        if (candidate == value) {
            return QString::fromLatin1(name);
        }
    }
    // Reached only when the value has no row, for example an enumerator added without a table
    // entry. The caller then gets a null string instead of an error, and lookUp cannot turn that
    // string back into a value.
    return {};
}

const std::pair<HelperCapability, const char*> capabilityNames[] = {
    {HelperCapability::diskIO, "diskIO"},
    {HelperCapability::detailedBattery, "detailedBattery"},
    {HelperCapability::temperatures, "temperatures"},
    {HelperCapability::fans, "fans"},
    {HelperCapability::gpuUtilisation, "gpuUtilisation"},
    {HelperCapability::nowPlaying, "nowPlaying"},
    {HelperCapability::mediaControls, "mediaControls"},
};

// A new enumerator needs a row here as well, because nothing makes the build fail when one is
// absent.
const std::pair<HelperCommandKind, const char*> commandKindNames[] = {
    {HelperCommandKind::playPause, "playPause"},
    {HelperCommandKind::next, "next"},
    {HelperCommandKind::previous, "previous"},
    {HelperCommandKind::setVolume, "setVolume"},
    {HelperCommandKind::setMediaInterest, "setMediaInterest"},
};

const std::pair<HelperFailure::Code, const char*> failureCodeNames[] = {
    {HelperFailure::Code::unavailable, "unavailable"},
    {HelperFailure::Code::incompatibleProtocol, "incompatibleProtocol"},
    {HelperFailure::Code::samplingFailed, "samplingFailed"},
    {HelperFailure::Code::invalidCommand, "invalidCommand"},
};

const std::pair<HelperRequestOperation, const char*> operationNames[] = {
    {HelperRequestOperation::fetchMetrics, "fetchMetrics"},
    {HelperRequestOperation::performCommand, "performCommand"},
};

} // namespace

QString rawValue(HelperCapability capability) { return nameOf(capabilityNames, capability); }
std::optional<HelperCapability> helperCapabilityFromRawValue(const QString& text) {
    return lookUp(capabilityNames, text);
}

QString rawValue(HelperCommandKind kind) { return nameOf(commandKindNames, kind); }
std::optional<HelperCommandKind> helperCommandKindFromRawValue(const QString& text) {
    return lookUp(commandKindNames, text);
}

QString rawValue(HelperFailure::Code code) { return nameOf(failureCodeNames, code); }
std::optional<HelperFailure::Code> helperFailureCodeFromRawValue(const QString& text) {
    return lookUp(failureCodeNames, text);
}

QString rawValue(HelperRequestOperation operation) { return nameOf(operationNames, operation); }
std::optional<HelperRequestOperation> helperRequestOperationFromRawValue(const QString& text) {
    return lookUp(operationNames, text);
}

} // namespace kestrevane
