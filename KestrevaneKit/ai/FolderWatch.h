#pragma once
// Tells, without looking at them, whether the entries of some folders may have changed since they
// were last looked at: an inotify instance watching the folders for entries created, removed or
// renamed and for changes of the folders' own times (the events that move a folder's modification
// time), but not for writes into the files inside. What it cannot tell counts as a change: a watch
// never started, a watch that could not be set, a full event queue, a failed read.
//
// Polled, never waited on: reading the instance is one system call that finds no event. Used by one
// thread at a time.
#include <QString>

namespace kestrevane {

class FolderWatch {
public:
    FolderWatch() = default;
    ~FolderWatch();
    FolderWatch(const FolderWatch&) = delete;
    FolderWatch& operator=(const FolderWatch&) = delete;

    // Forgets every watch and every event so far; call before looking at the folders again, then
    // watch each folder before looking at it.
    void restart();
    // Watches a folder (not through a symbolic link). False when `path` is not a folder; a watch
    // that fails for any other reason makes the watch unable to tell.
    bool watch(const QString& path);
    // Whether something changed since the last restart (or the watch cannot tell). Consumes the
    // events that arrived.
    bool changed();

private:
    int fd_ = -1;
    bool blind_ = true;     // cannot tell: no restart yet, or a watch failed
    bool changed_ = false;  // an event arrived since the last restart
};

} // namespace kestrevane
