#include "HelperPeerGate.h"

#include "helper/HelperTexts.h"

#include "contract/HelperSigningRequirement.h"
#include "core/Log.h"

#include <QDir>
#include <QFileInfo>
#include <unistd.h>

namespace kestrevane {

HelperPeerGate HelperPeerGate::make(const QString& teamIdentifier, const QString& applicationPath,
                                    const QString& procRoot) {
    HelperPeerGate gate;
    const QString resolved = applicationPath.isEmpty() ? QString() : QFileInfo(applicationPath).canonicalFilePath();
    if (teamIdentifier.isEmpty()) {
        logLine(QString::fromLatin1(helpertexts::refusingNoTeam));
    } else if (!HelperSigningRequirement::isWellFormedTeamIdentifier(teamIdentifier)) {
        logLine(QString::fromLatin1(helpertexts::refusingMalformedTeam));
    } else if (resolved.isEmpty()) {
        logLine(QString::fromLatin1(helpertexts::refusingNoApplication));
    } else {
        gate.policy_ = platform::HelperPeerPolicy{::getuid(), resolved, procRoot};
    }
    return gate;
}

bool HelperPeerGate::admits(int socketDescriptor) const {
    return policy_ && platform::checkHelperPeer(socketDescriptor, *policy_) == platform::HelperPeerVerdict::accepted;
}

QString locateApplication(const QString& configured, const QString& helperDirectory) {
    const auto executable = [](const QString& path) {
        const QFileInfo info(path);
        return info.isFile() && info.isExecutable() ? info.canonicalFilePath() : QString();
    };
    if (!configured.isEmpty()) {
        return executable(configured);
    }
    const QDir dir(helperDirectory);
    for (const QString& candidate : {dir.filePath(QStringLiteral("kestrevane")),
                                     dir.filePath(QStringLiteral("../app/kestrevane"))}) {
        if (const QString found = executable(candidate); !found.isEmpty()) {
            return found;
        }
    }
    return {};
}

} // namespace kestrevane
