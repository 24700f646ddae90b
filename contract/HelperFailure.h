/*
 * Pairs a coded reason with free text for a failed request; the two functions convert the code to
 * and from its name, and an unknown name gives no code.
 */
#pragma once
// Why a helper request failed.
#include <QString>
#include <optional>

namespace kestrevane {

struct HelperFailure {
    enum class Code {
        unavailable,
        incompatibleProtocol,
        samplingFailed,
        invalidCommand,
    };

    Code code = Code::unavailable;
    QString message;

    friend bool operator==(const HelperFailure&, const HelperFailure&) = default;
};

QString rawValue(HelperFailure::Code code);
std::optional<HelperFailure::Code> helperFailureCodeFromRawValue(const QString& text);

} // namespace kestrevane
