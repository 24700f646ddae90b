#pragma once
// A writable copy of tests/fixtures/claude-home with file times set relative to a test's "now".
#include "core/Date.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <QByteArray>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QTemporaryDir>
#include <fcntl.h>
#include <sys/stat.h>

namespace claudetest {

inline void setMtime(const QString& path, kestrevane::Date when) {
    const double unixSeconds = when.toUnix();
    struct timespec times[2];
    times[0].tv_sec = times[1].tv_sec = static_cast<time_t>(unixSeconds);
    times[0].tv_nsec = times[1].tv_nsec = static_cast<long>((unixSeconds - static_cast<double>(times[0].tv_sec)) * 1e9);
    ::utimensat(AT_FDCWD, QFile::encodeName(path).constData(), times, AT_SYMLINK_NOFOLLOW);
}

class FixtureHome {
public:
    // 2025-03-12T15:00:00Z
    static kestrevane::Date now() { return kestrevane::Date::fromSecondsSinceReference(763484400); }

    FixtureHome() {
        const QString source = testsupport::fixturePath(QStringLiteral("claude-home"));
        QDirIterator it(source, QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot, QDirIterator::Subdirectories);
        while (it.hasNext()) {
            const QString from = it.next();
            const QString to = dir_.filePath(QDir(source).relativeFilePath(from));
            if (it.fileInfo().isDir()) {
                QDir().mkpath(to);
            } else {
                QDir().mkpath(QFileInfo(to).path());
                QFile::copy(from, to);
            }
        }
        // The blog log is the oldest, so it counts the message both sessions share.
        setMtime(blogLog(), now().adding(-3 * 3600));
        setMtime(agentLog(), now().adding(-2 * 3600));
        setMtime(shopLog(), now().adding(-3600));
    }

    QString home() const { return dir_.path(); }
    QString claude() const { return dir_.filePath(QStringLiteral(".claude")); }
    QString projects() const { return claude() + QStringLiteral("/projects"); }
    QString shopLog() const { return projects() + QStringLiteral("/-home-dev-code-shop/session-a.jsonl"); }
    QString blogLog() const { return projects() + QStringLiteral("/-home-dev-code-blog/session-b.jsonl"); }
    QString agentLog() const {
        return projects() + QStringLiteral("/-home-dev-code-shop/session-a/subagents/agent-1.jsonl");
    }

private:
    QTemporaryDir dir_;
};

// Changes the bytes of every log in place, keeping its inode, size and times: only a read of the
// bytes can notice. Use under ASSERT_NO_FATAL_FAILURE.
inline void rewriteLogsKeepingStat(const FixtureHome& home) {
    for (const QString& log : {home.shopLog(), home.blogLog(), home.agentLog()}) {
        struct stat before {};
        ::stat(QFile::encodeName(log).constData(), &before);
        QFile f(log);
        ASSERT_TRUE(f.open(QIODevice::ReadWrite));
        QByteArray content = f.readAll();
        content.replace("\"input_tokens\":", "\"input_tokens\":9");
        content.truncate(before.st_size);
        f.seek(0);
        f.write(content);
        f.close();
        struct timespec times[2] = {before.st_atim, before.st_mtim};
        ::utimensat(AT_FDCWD, QFile::encodeName(log).constData(), times, 0);
    }
}

} // namespace claudetest
