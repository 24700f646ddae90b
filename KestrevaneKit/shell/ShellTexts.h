#pragma once
// User-visible texts and log lines of the application shell: the strip's window, the
// application-wide actions, the test alert and the shell's log lines.
#include "core/CoreTexts.h"

namespace kestrevane::shelltexts {

inline constexpr const char* appName = coretexts::appName;

// The strip window, for assistive technology.
inline constexpr const char* statusItemLabel = "Kestrevane";
inline constexpr const char* statusItemHelp = "System monitor. Opens the first item in your menu bar.";

// Application-wide actions (there is no global menu bar: they work on every window of ours).
inline constexpr const char* settingsAction = "Settings…";
inline constexpr const char* historyAction = "Usage History…";
inline constexpr const char* quitAction = "Quit Kestrevane";
inline constexpr const char* closeAction = "Close Window";

// The notice window about a strip that does not fit.
inline constexpr const char* noticeWindowTitle = "Kestrevane";

// The sample alert of the Settings window.
inline constexpr const char* testAlertTitle = "Test alert";
inline constexpr const char* testAlertBody = "This is how Kestrevane alerts look. Click one to jump to its panel.";

// The notice of a copy whose data folder another copy took, shown as it quits.
inline constexpr const char* folderLostTitle = "Another copy of Kestrevane uses this data folder now";
inline constexpr const char* folderLostMessage =
    "This copy quits without saving, so that nothing of it is written over that copy's files.";

// Log lines (after "Kestrevane: ").
inline constexpr const char* logStarted = "started";
inline constexpr const char* logNoSignals = "termination signals could not be watched";
inline constexpr const char* logWritesAbandoned = "pending writes did not finish before quitting";
inline constexpr const char* logDockUnavailable = "no X11 connection; the strip window is an ordinary window";
inline constexpr const char* logReopenUnavailable = "single-instance socket unavailable: ";
inline constexpr const char* logReopenReceived = "reopen requested by a second launch";
inline constexpr const char* logAlreadyRunning = "already running; asked it to reopen";
inline constexpr const char* logLockedOut = "already running, and it could not be asked to reopen; this copy exits: ";
inline constexpr const char* logRefusedPeer =
    "refused a connection to the single-instance socket from uid %1 (process %2)";
inline constexpr const char* logRefusedUnknownPeer =
    "refused a connection to the single-instance socket from a peer that could not be identified";
inline constexpr const char* logRefusedWord = "ignored a connection to the single-instance socket that did not say \"reopen\"";
inline constexpr const char* logLockNotAFile = "%1 is %2, not a lock file; set aside as %3";
inline constexpr const char* logListeningAgain = "listening again for reopen requests";

}  // namespace kestrevane::shelltexts
