#pragma once
// A stand-in for the calendar reader program, for tests of what the app does with its runs.
#include "calendar/CalendarReaderChild.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace calendartest {

// This process's children now, live or not yet reaped.
inline int childProcesses() {
    int count = 0;
    for (const QString& task : QDir(QStringLiteral("/proc/self/task")).entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        QFile children(QStringLiteral("/proc/self/task/%1/children").arg(task));
        if (children.open(QIODevice::ReadOnly)) {
            const QByteArray pids = children.readAll().simplified();
            count += pids.isEmpty() ? 0 : int(pids.count(' ')) + 1;
        }
    }
    return count;
}

// A reader whose n-th run does `actions[n]` (the last one for every later run) on its first job and
// answers each job with no events, after spending `burnMs` of CPU on it (it never stops at a job's
// slice). Actions: "ok", "kill:<SIGNAL>", "stop", "garbage" (a line outside the protocol first),
// "exit" (ends before any job), "events:<n>" (answers events 0 to n - 1 of its first job at once,
// then spends its CPU).
struct StandInReader {
    QTemporaryDir dir;
    QString program;
    StandInReader(const std::vector<std::string>& actions, int burnMs = 0) {
        program = dir.path() + QStringLiteral("/reader");
        std::string list;
        for (const std::string& action : actions) {
            list += "\"" + action + "\",";
        }
        const std::string script = R"(#!/usr/bin/python3
import os, signal, sys, time
state = sys.argv[0] + ".runs"
n = int(open(state).read()) if os.path.exists(state) else 0
open(state, "w").write(str(n + 1))
actions = [)" + list + R"(]
action = actions[min(n, len(actions) - 1)]
burn = )" + std::to_string(burnMs) + R"( / 1000.0
data = sys.stdin.buffer
def say(line):
    sys.stdout.write(line + "\n")
    sys.stdout.flush()
data.readline()
data.readline()
for field in range(2):
    data.read(int(data.readline().split()[1]))
if action == "garbage":
    say("not a line of the protocol")
if action == "exit":
    sys.exit(0)
job = 0
while True:
    line = data.readline()
    if not line:
        sys.exit(0)
    if line.startswith(b"window"):
        job = 0
        continue
    data.read(int(line.split()[1]))
    say('{"file":%d}' % job)
    if job == 0 and action.startswith("kill:"):
        os.kill(os.getpid(), getattr(signal, "SIG" + action[5:]))
        time.sleep(30)
    if job == 0 and action == "stop":
        os.kill(os.getpid(), signal.SIGSTOP)
    if job == 0 and action.startswith("events:"):
        for k in range(int(action[7:])):
            say('{"event":%d,"title":"E","location":"","allDay":false,"times":[794000000,null]}' % k)
    start = time.process_time()
    while time.process_time() - start < burn:
        pass
    say('{"done":%d,"events":0,"complete":true}' % job)
    job += 1
)";
        QFile file(program);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(script.c_str());
        file.close();
        file.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    }
    kestrevane::CalendarReaderChild::Options options(qint64 wallMs = 20'000) const {
        kestrevane::CalendarReaderChild::Options o;
        o.program = program;
        o.addressSpaceBytes = 0;  // an interpreter's own
        o.wallDeadlineMs = wallMs;
        return o;
    }
};

} // namespace calendartest
