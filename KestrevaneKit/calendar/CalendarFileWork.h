#pragma once
// What one read of the calendar folder does with one file it goes through: the state the plan,
// the run and the merge of the read each work on (CalendarFolderStore).
#include "core/DataFile.h"

#include <QByteArray>
#include <QByteArrayList>
#include <QString>

#include <vector>

namespace kestrevane {

struct CalendarFileWork {
    enum class Work {
        kept,    // its kept events stand as they are (or it stays left out)
        events,  // its kept events stand, some of them read again alone
        whole,   // read whole: not read yet, changed, or back within the folder's kept bounds
    };
    QString path;
    QByteArray name;         // in its folder
    QByteArrayList folders;  // from the granted folder to it
    qint64 size = 0;
    Work work = Work::kept;
    std::vector<std::size_t> events;  // `events`: its kept events to read again alone

    // `whole`: the tries it had (cut short at its slice, unchanged since), this run's slice, its
    // bytes once opened, and whether it still has to go to the reader in this read.
    int tries = 0;
    qint64 sliceNs = 0;
    bool opened = false;
    DataFileRead data;
    qint64 changedNs = 0;
    bool pending = false;
    bool waits = false;  // it waits for a later read (what it gave before stands)
};

} // namespace kestrevane
