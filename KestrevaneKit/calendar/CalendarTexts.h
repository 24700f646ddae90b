#pragma once
// Every text the calendar and the clock panel show or log.
namespace kestrevane::calendartexts {

inline constexpr const char* upNext = "Up next";
inline constexpr const char* worldClocks = "World clocks";
inline constexpr const char* connectPrompt = "Connect your calendar to see upcoming events.";
// Access is off: no folder granted, or the chooser was cancelled.
inline constexpr const char* accessOff =
    "Calendar access is off. Choose the folder that holds your calendars (.ics files) to show upcoming events.";
// The granted folder cannot be read.
inline constexpr const char* accessDenied =
    "Kestrevane can't read the calendar folder you chose. Choose it again or pick another folder.";
inline constexpr const char* accessGranted = "Calendar access granted.";
inline constexpr const char* requestFailed = "Calendar access could not be completed. Please try again.";
inline constexpr const char* enableCalendar = "Enable Calendar";
inline constexpr const char* requestingAccess = "Requesting access…";
inline constexpr const char* chooseFolder = "Choose Folder…";
inline constexpr const char* chooserMessage = "Choose the folder that holds your calendars (.ics files)";
inline constexpr const char* noUpcomingEvents = "No upcoming events";
// In place of "No upcoming events" while calendar files wait to be read and none of theirs is listed.
inline constexpr const char* readingCalendars = "Reading your calendars…";
inline constexpr const char* allDay = "All day";
inline constexpr const char* now = "Now";
inline constexpr const char* tomorrow = "Tomorrow";
inline constexpr const char* yesterday = "Yesterday";
inline constexpr const char* today = ", today";
// The end of "Up next" when calendar files were left out (the log names them).
inline constexpr const char* oneFileLeftOut = "1 calendar file couldn't be read";
inline constexpr const char* filesLeftOut = "%1 calendar files couldn't be read";

// Log lines (logLine puts "Kestrevane: " before them).
inline constexpr const char* requestFailedLog = "Calendar request failed: ";
inline constexpr const char* fileSkippedLog = "calendar file skipped: ";
inline constexpr const char* quitWithoutReadLog = "calendar read still running at quit; not waiting for it";
inline constexpr const char* fileNoteLog = "calendar file ";  // then the path, ": " and what happened
inline constexpr const char* moreNotesLog = " (%1 more)";       // after a note that stands for others of its kind
// %1 files, %2 the first of them.
inline constexpr const char* filesWaitingLog =
    "%1 calendar files not read yet, waiting for the calendar's allowance (the first: %2)";
inline constexpr const char* fileTooCostlyLog = "calendar file left out, too costly to read: ";  // then the path
// %1 the event's title, %2 the path.
inline constexpr const char* eventTooCostlyLog = "calendar event \"%1\" left out, too costly to read: %2";
// Then the path: events whose kept occurrences run out too soon to read them again each time.
inline constexpr const char* eventsTooFrequentLog =
    "calendar events left out until their file changes, they repeat too often to follow: ";
inline constexpr const char* readerOutsideProtocolLog = "calendar reader answered outside its protocol: ";  // then its path
inline constexpr const char* readerFailedLog = "calendar reader could not be started: ";  // then its path
inline constexpr const char* readerExitedLog = "calendar reader ended before it answered: ";  // then its path
inline constexpr const char* readerHungLog = "calendar reader stopped answering: ";  // then its path
// %1 occurrences, %2 the time (UTC) from which they go.
inline constexpr const char* keptBoundLog =
    "calendar events from %2 on are not kept: the folder's files hold more than %1 occurrences before then";
inline constexpr const char* logFullLog = "calendar file notes: too many to log; later ones are not logged";

} // namespace kestrevane::calendartexts
