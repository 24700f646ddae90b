/*
 * Names the headline limit window and judges its state; both methods let a weekly limit take
 * precedence over the primary window.
 */
#include "core/CodexSnapshot.h"

namespace kestrevane {

QString CodexSnapshot::limitWindowLabel() const
{
    if (hasWeeklyLimit)
        return QString::fromLatin1(codexwindow::weekly);
    // Tested from longest to shortest, in minutes: 43200 (30 days) passes 40320 (28 days), while
    // 300 falls through to session.
    if (sessionWindowMin >= 40320)
        return QString::fromLatin1(codexwindow::monthly);
    if (sessionWindowMin >= 10080)
        return QString::fromLatin1(codexwindow::weekly);
    if (sessionWindowMin >= 1440)
        return QString::fromLatin1(codexwindow::daily);
    return QString::fromLatin1(codexwindow::session);
}

CodexSnapshot::WindowState CodexSnapshot::windowState(Date moment) const
{
    const std::optional<Date>& resetAt = hasWeeklyLimit ? weeklyResetAt : sessionResetAt;
    // A reset that has passed outranks the stale flag.
    if (resetAt.has_value() && *resetAt <= moment)
        return WindowState::resetSince(*resetAt);
    return stale ? WindowState::stale() : WindowState::current();
}

} // namespace kestrevane
