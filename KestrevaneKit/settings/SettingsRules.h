#pragma once
// The rules the Settings pages show, as pure functions: the requested tab, the rail's version
// footer, the AI readers' status lines, the budget field's text and clamp, and the helper status.
#include "core/BundleInfo.h"
#include "core/HelperStatus.h"
#include "settings/SettingsTab.h"

#include <QLocale>
#include <QString>

#include <optional>

namespace kestrevane {

class AppState;
struct ClaudeSnapshot;
struct CodexSnapshot;

// Applies AppState::requestedSettingsTab to `current`: a known raw value selects its tab, an
// unknown one keeps `current`; either way the request is emptied so it can be made again. No
// request: `current`, the state untouched.
SettingsTab applyRequestedTab(AppState& state, SettingsTab current);

// The rail footer: the label when given (even empty), else "Kestrevane <short version> (<build>)"
// when the bundle has both as texts, else "Kestrevane".
QString settingsVersionLabel(const std::optional<QString>& applicationVersionLabel, const BundleInfo& info);

// One reader's status line and whether it is good news.
struct AccountStatus {
    QString text;
    bool ok = false;
    friend bool operator==(const AccountStatus&, const AccountStatus&) = default;
};
AccountStatus claudeStatus(const ClaudeSnapshot& snapshot, const std::optional<QString>& accessError);
AccountStatus codexStatus(const CodexSnapshot& snapshot, const std::optional<QString>& accessError);
// The plan chip shows unless the label is empty or "—".
bool showsPlanChip(const QString& planLabel);

// Not finite or negative: 0; above 1,000,000: 1,000,000; else as given.
double clampBudget(double value);
// The budget as the locale writes a number (its separators, no currency symbol).
QString formatBudget(double value, const QLocale& locale = QLocale());
// The number in the text as the locale writes it, clamped; none when it doesn't parse (an
// empty text included).
std::optional<double> parseBudget(const QString& text, const QLocale& locale = QLocale());

// How the Advanced page draws a helper status.
enum class HelperIndicator { dot, spinner };
enum class HelperTone { good, warn, sub, bad, none };
struct HelperStatusLook {
    HelperIndicator indicator = HelperIndicator::dot;
    HelperTone tone = HelperTone::good;
    QString title;
    friend bool operator==(const HelperStatusLook&, const HelperStatusLook&) = default;
};
// While `isChecking` the indicator is the spinner whatever the state; the title follows the state.
HelperStatusLook helperStatusLook(HelperConnectionState state, bool isChecking);

}  // namespace kestrevane
