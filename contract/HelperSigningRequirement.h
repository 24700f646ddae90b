#pragma once
// Code-signing requirement texts that one side of the helper connection places on the other.
#include <QString>
#include <optional>

namespace kestrevane {

class HelperSigningRequirement {
public:
    // The requirement for the application (what the helper asks of its clients).
    static QString storeApp(const std::optional<QString>& teamIdentifier);
    // The requirement for the helper (what a client asks of the helper).
    static QString helper(const std::optional<QString>& teamIdentifier);

    // Exactly ten upper-case or title-case letters or decimal digits, of any script.
    static bool isWellFormedTeamIdentifier(const QString& teamIdentifier);

    // Lets a test see the once-per-process degradation line again.
    static void resetDegradationLogForTesting();
};

} // namespace kestrevane
