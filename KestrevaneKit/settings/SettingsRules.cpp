/*
 * Turns application state, snapshots and typed text into what the Settings pages display. Most
 * functions only compute from their arguments; applyRequestedTab also clears the request it
 * consumed. The status functions test their cases in order of priority, so the first match wins.
 * Budget text goes through parseBudget, which clamps what it read, and formatBudget writes a
 * number back in the same locale's style.
 */
#include "settings/SettingsRules.h"

#include "core/AppState.h"
#include "core/ClaudeSnapshot.h"
#include "core/CodexSnapshot.h"
#include "settings/SettingsTexts.h"

#include <algorithm>
#include <cmath>

namespace kestrevane {

namespace {

bool positive(double value) { return value > 0; } // NaN counts as not positive

std::optional<QString> textValue(const BundleInfo& info, const char* key) {
    const std::optional<QVariant> value = info.value(QString::fromUtf8(key));
    // The type must already be a string: a numeric bundle value is refused, not converted, and
    // counts as absent.
    if (!value || value->typeId() != QMetaType::QString) {
        return std::nullopt;
    }
    return value->toString();
}

} // namespace

SettingsTab applyRequestedTab(AppState& state, SettingsTab current) {
    const std::optional<QString> request = state.requestedSettingsTab();
    if (!request) {
        return current;
    }
    const SettingsTab next = settingsTabFromRaw(*request).value_or(current);
    state.setRequestedSettingsTab(std::nullopt);
    return next;
}

QString settingsVersionLabel(const std::optional<QString>& applicationVersionLabel, const BundleInfo& info) {
    if (applicationVersionLabel) {
        return *applicationVersionLabel;
    }
    const auto version = textValue(info, bundlekeys::shortVersion);
    const auto build = textValue(info, bundlekeys::buildVersion);
    if (version && build) {
        return settingstexts::versionFooter(*version, *build);
    }
    return settingstexts::appName();
}

// An access error outranks everything, even a finished scan with usage. An unfinished scan comes
// next, so that "no usage" is not reported before the reading is done.
AccountStatus claudeStatus(const ClaudeSnapshot& snapshot, const std::optional<QString>& accessError) {
    if (accessError) {
        return {*accessError, false};
    }
    if (!snapshot.scanComplete) {
        return {settingstexts::claudeReading(), false};
    }
    // One day of positive spend is enough: daily spend of 0, 0, 1.2 reads as connected even if
    // today's tokens and the month's cost are zero.
    const bool spent = std::any_of(snapshot.dailySpend.begin(), snapshot.dailySpend.end(), positive);
    if (!snapshot.models.empty() || positive(snapshot.tokensToday) || positive(snapshot.costMTD) || spent) {
        return {settingstexts::claudeConnected(), true};
    }
    return {settingstexts::claudeNoUsage(), false};
}

AccountStatus codexStatus(const CodexSnapshot& snapshot, const std::optional<QString>& accessError) {
    if (accessError) {
        return {*accessError, false};
    }
    if (!snapshot.scanComplete) {
        return {settingstexts::codexReading(), false};
    }
    // Here usageAvailable alone is enough to count as connected, with no models, tokens or cost.
    if (snapshot.usageAvailable || !snapshot.models.empty() || positive(snapshot.tokensToday) ||
        positive(snapshot.costMTD)) {
        return {settingstexts::codexConnected(), true};
    }
    return {settingstexts::codexNoUsage(), false};
}

bool showsPlanChip(const QString& planLabel) { return !planLabel.isEmpty() && planLabel != QStringLiteral("\u2014"); }

double clampBudget(double value) {
    // Tested before the upper limit, so positive infinity becomes 0 and not the maximum, while
    // 2,500,000 becomes 1,000,000.
    if (!std::isfinite(value) || value < 0) {
        return 0;
    }
    return std::min(value, 1'000'000.0);
}

QString formatBudget(double value, const QLocale& locale) {
    // The shortest form that still reads back as the same number: 12.5 stays 12.5 without padding
    // zeros, and 'f' avoids an exponent.
    return locale.toString(value, 'f', QLocale::FloatingPointShortest);
}

std::optional<double> parseBudget(const QString& text, const QLocale& locale) {
    bool ok = false;
    const double value = locale.toDouble(text.trimmed(), &ok);
    if (!ok) {
        return std::nullopt;
    }
    // A number out of range is still an answer: "-5" gives 0, while "abc" gives none.
    return clampBudget(value);
}

HelperStatusLook helperStatusLook(HelperConnectionState state, bool isChecking) {
    HelperStatusLook look;
    switch (state) {
    case HelperConnectionState::builtIn: look = {HelperIndicator::dot, HelperTone::good, settingstexts::statusBuiltIn()}; break;
    case HelperConnectionState::checking:
        look = {HelperIndicator::spinner, HelperTone::none, settingstexts::statusChecking()};
        break;
    case HelperConnectionState::connected:
        look = {HelperIndicator::dot, HelperTone::good, settingstexts::statusConnected()};
        break;
    case HelperConnectionState::reconnecting:
        look = {HelperIndicator::dot, HelperTone::warn, settingstexts::statusReconnecting()};
        break;
    case HelperConnectionState::notConnected:
        look = {HelperIndicator::dot, HelperTone::sub, settingstexts::statusNotConnected()};
        break;
    case HelperConnectionState::incompatible:
        look = {HelperIndicator::dot, HelperTone::bad, settingstexts::statusIncompatible()};
        break;
    }
    // Only the indicator changes: a connected helper being checked shows the spinner but keeps the
    // good tone and its connected title.
    if (isChecking) {
        look.indicator = HelperIndicator::spinner;
    }
    return look;
}

}  // namespace kestrevane
