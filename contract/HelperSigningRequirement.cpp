/*
 * Builds the code-signing requirement texts for the two ends of the helper connection; both go
 * through one function and differ only in the bundle identifier. The team identifier selects the
 * form: absent or empty leaves the identifier condition alone, a malformed one gives a text that
 * nothing satisfies, and a well-formed one adds certificate conditions. A process-wide flag limits
 * the notice about the first form to one line.
 */
#include "contract/HelperSigningRequirement.h"

#include "contract/KestrevaneHelperContract.h"

#include <QDebug>
#include <atomic>

namespace kestrevane {
namespace {

std::atomic<bool> degradationLogged{false};

QString requirement(const char* bundleIdentifier, const std::optional<QString>& teamIdentifier) {
    const QString quote = QStringLiteral("\"");
    QString text = QStringLiteral("identifier ") + quote + QLatin1String(bundleIdentifier) + quote;
    if (!teamIdentifier || teamIdentifier->isEmpty()) {
        // exchange sets the flag and returns its old value in one step, so when several threads
        // arrive together only one of them sees false and logs.
        if (!degradationLogged.exchange(true)) {
            qInfo().noquote() << QStringLiteral(
                "Kestrevane: code-signing requirement degraded to bundle identifier only: no Team ID configured");
        }
        return text;
    }
    const QString& team = *teamIdentifier;
    // Has to come before the team is placed between quotes below: only letters and digits pass, so
    // the text cannot end the quoted string early. In the requirement language "never" is
    // constantly false.
    if (!HelperSigningRequirement::isWellFormedTeamIdentifier(team)) {
        return text + QStringLiteral(" and never");
    }
    // The outer parentheses hold three alternatives, each joined to the identifier and the Apple
    // anchor. The team is compared in the Developer ID and Apple Development branches; the store
    // and TestFlight branch conditions are a certificate field alone.
    text += QStringLiteral(" and anchor apple generic and (");
    text += QStringLiteral("certificate leaf[field.1.2.840.113635.100.6.1.9] /* Mac App Store */");
    text += QStringLiteral(" or certificate leaf[field.1.2.840.113635.100.6.1.25.1] /* TestFlight */");
    text += QStringLiteral(" or (certificate 1[field.1.2.840.113635.100.6.2.6] /* Developer ID CA */");
    text += QStringLiteral(" and certificate leaf[field.1.2.840.113635.100.6.1.13] /* Developer ID Application */");
    text += QStringLiteral(" and certificate leaf[subject.OU] = ") + quote + team + quote + QStringLiteral(")");
    text += QStringLiteral(" or (certificate leaf[field.1.2.840.113635.100.6.1.12] /* Apple Development */");
    text += QStringLiteral(" and certificate leaf[subject.OU] = ") + quote + team + quote + QStringLiteral("))");
    return text;
}

} // namespace

QString HelperSigningRequirement::storeApp(const std::optional<QString>& teamIdentifier) {
    return requirement(KestrevaneHelperContract::storeAppBundleIdentifier, teamIdentifier);
}

QString HelperSigningRequirement::helper(const std::optional<QString>& teamIdentifier) {
    return requirement(KestrevaneHelperContract::helperBundleIdentifier, teamIdentifier);
}

bool HelperSigningRequirement::isWellFormedTeamIdentifier(const QString& teamIdentifier) {
    // Counts code points, not QChars, so a letter stored as a surrogate pair is one of the ten,
    // not two.
    const QList<uint> scalars = teamIdentifier.toUcs4();
    if (scalars.size() != 10) {
        return false;
    }
    for (uint scalar : scalars) {
        // Lone surrogates are not scalar values; toUcs4 passes them through as surrogate code points.
        if (scalar >= 0xD800 && scalar <= 0xDFFF) {
            return false;
        }
        const QChar::Category category = QChar::category(char32_t(scalar));
        if (category != QChar::Letter_Uppercase && category != QChar::Letter_Titlecase
            && category != QChar::Number_DecimalDigit) {
            return false;
        }
    }
    return true;
}

void HelperSigningRequirement::resetDegradationLogForTesting() { degradationLogged.store(false); }

} // namespace kestrevane
