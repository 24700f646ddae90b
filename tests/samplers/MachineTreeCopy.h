#pragma once
// A writable copy of a recorded machine tree, so a test can change counters between ticks.
#include "support/TestSupport.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QThreadPool>

#include <gtest/gtest.h>

namespace samplertest {

class MachineTreeCopy {
public:
    explicit MachineTreeCopy(const char* machine) {
        const QString source = testsupport::fixturePath(QString::fromLatin1(machine));
        // cp -a keeps the tree's symbolic links as they are.
        const int rc = QProcess::execute(QStringLiteral("cp"), {QStringLiteral("-a"), source + QStringLiteral("/."), dir_.path()});
        EXPECT_EQ(rc, 0) << "copying " << machine;
    }
    QString root() const { return dir_.path(); }
    void write(const QString& relative, const QByteArray& text) const {
        QDir().mkpath(QFileInfo(dir_.filePath(relative)).path());
        QFile file(dir_.filePath(relative));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate)) << relative.toStdString();
        file.write(text);
    }
    void remove(const QString& relative) const {
        QFileInfo info(dir_.filePath(relative));
        if (info.isDir()) QDir(info.filePath()).removeRecursively();
        else QFile::remove(info.filePath());
    }

private:
    QTemporaryDir dir_;
};

// Lets background reads finish and delivers their queued results.
inline void settleBackgroundWork() {
    QThreadPool::globalInstance()->waitForDone();
    QCoreApplication::sendPostedEvents();
    QCoreApplication::processEvents();
}

} // namespace samplertest
