/*
 * Checks how the helper finds the application it serves and when its gate turns everyone away. The
 * tests build small folder trees with real files, since the result depends on what exists and what
 * is executable.
 */
#include "HelperPeerGate.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

using namespace kestrevane;

namespace {

// Creates the file with its parent folders and returns its canonical path. That path can only be
// resolved once the file exists, and it makes comparisons hold when the temporary folder is
// reached through a link.
QString makeFile(const QString& path, bool executable) {
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    file.open(QIODevice::WriteOnly);
    file.write("#!/bin/sh\n");
    file.close();
    file.setPermissions(executable ? QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner
                                   : QFile::ReadOwner | QFile::WriteOwner);
    return QFileInfo(path).canonicalFilePath();
}

} // namespace

TEST(HelperPeerGate, LocatesTheApplicationItServes) {
    QTemporaryDir installed;
    // Installed layout: the application lies in the same folder as the helper.
    const QString sibling = makeFile(installed.filePath(QStringLiteral("bin/kestrevane")), true);
    const QString helperDir = installed.filePath(QStringLiteral("bin"));

    QTemporaryDir build;
    // Build layout: the application lies in the sibling folder app, next to the helper's own
    // folder.
    const QString built = makeFile(build.filePath(QStringLiteral("app/kestrevane")), true);
    QDir().mkpath(build.filePath(QStringLiteral("KestrevaneHelper")));

    QTemporaryDir elsewhere;
    const QString configured = makeFile(elsewhere.filePath(QStringLiteral("opt/kestrevane")), true);
    const QString notExecutable = makeFile(elsewhere.filePath(QStringLiteral("plain")), false);

    struct Case {
        QString configured;
        QString helperDirectory;
        QString expected;
    };
    // A configured path wins even where a sibling exists, and a configured path that is missing or
    // not executable gives an empty result. The search beside the helper happens only when nothing
    // is configured.
    const Case cases[] = {
        {configured, helperDir, configured},
        {notExecutable, helperDir, QString()},
        {elsewhere.filePath(QStringLiteral("missing")), helperDir, QString()},  // a set path is never second-guessed
        {QString(), helperDir, sibling},
        {QString(), build.filePath(QStringLiteral("KestrevaneHelper")), built},
        {QString(), elsewhere.path(), QString()},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(locateApplication(c.configured, c.helperDirectory), c.expected) << c.configured.toStdString();
    }
}

TEST(HelperPeerGate, RefusesEveryoneWithoutAWellFormedTeamAndAnApplication) {
    QTemporaryDir dir;
    const QString app = makeFile(dir.filePath(QStringLiteral("kestrevane")), true);
    // Ten characters are accepted as a team and nine are not; a missing application refuses
    // everyone too.
    EXPECT_FALSE(HelperPeerGate::make(QStringLiteral("ABCDE12345"), app).refusesEveryone());
    EXPECT_TRUE(HelperPeerGate::make(QString(), app).refusesEveryone());
    EXPECT_TRUE(HelperPeerGate::make(QStringLiteral("ABCDE1234"), app).refusesEveryone());
    EXPECT_TRUE(HelperPeerGate::make(QStringLiteral("ABCDE12345"), QString()).refusesEveryone());
    // A gate that does not refuse everyone still judges each peer, and -1 is not admitted.
    EXPECT_FALSE(HelperPeerGate::make(QStringLiteral("ABCDE12345"), app).admits(-1));
}
