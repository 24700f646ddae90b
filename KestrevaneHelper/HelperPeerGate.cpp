/*
 * Decides which local processes may use the helper and words the refusal for the others. make sets
 * policy_ only when the team identifier is well formed and the application path resolves; a gate
 * without a policy refuses everyone. refusal returns nothing for an accepted peer and the text to
 * log for any other. locateApplication finds an executable application file and returns its
 * canonical path.
 */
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
    gate.procRoot_ = procRoot;
    // canonicalFilePath resolves links and returns an empty string for a missing file, so a path
    // that leads nowhere ends in the no-application branch below.
    const QString resolved = applicationPath.isEmpty() ? QString() : QFileInfo(applicationPath).canonicalFilePath();
    if (teamIdentifier.isEmpty()) {
        logLine(QString::fromLatin1(helpertexts::refusingNoTeam));
    } else if (!HelperSigningRequirement::isWellFormedTeamIdentifier(teamIdentifier)) {
        logLine(QString::fromLatin1(helpertexts::refusingMalformedTeam));
    } else if (resolved.isEmpty()) {
        logLine(QString::fromLatin1(helpertexts::refusingNoApplication));
    } else {
        // The peer is judged by the helper's own user and the resolved path; the team identifier
        // only decides whether there is a policy.
        gate.policy_ = platform::HelperPeerPolicy{::getuid(), resolved, procRoot};
    }
    return gate;
}

std::optional<QString> HelperPeerGate::refusal(int socketDescriptor) const {
    using platform::HelperPeerVerdict;
    const std::optional<platform::PeerCredentials> peer = platform::peerCredentials(socketDescriptor);
    // This reason stands when there is no policy, as the switch is then skipped.
    const char* reason = helpertexts::refusalEveryone;
    if (policy_) {
        const HelperPeerVerdict verdict =
            peer ? platform::judgeHelperPeer(*peer, *policy_) : HelperPeerVerdict::noCredentials;
        switch (verdict) {
        case HelperPeerVerdict::accepted:
            return std::nullopt;
        case HelperPeerVerdict::noCredentials:
            reason = helpertexts::refusalNoCredentials;
            break;
        case HelperPeerVerdict::otherUser:
            reason = helpertexts::refusalOtherUser;
            break;
        case HelperPeerVerdict::unknownExecutable:
            reason = helpertexts::refusalUnknownExecutable;
            break;
        case HelperPeerVerdict::otherExecutable:
            reason = helpertexts::refusalOtherExecutable;
            break;
        }
    }
    // Looked up for the message only, after the verdict. Without a policy, procRoot_ supplies the
    // root.
    const std::optional<QString> executable =
        peer ? platform::processExecutable(peer->pid, policy_ ? policy_->procRoot : procRoot_) : std::nullopt;
    // Filling all three places in one call keeps a "%1" inside an executable's path from being
    // taken as a marker.
    return QString::fromLatin1(helpertexts::refusedPeer)
        .arg(peer ? QString::number(peer->uid) : QString::fromLatin1(helpertexts::unknownUid),
             executable ? *executable : QString::fromLatin1(helpertexts::unknownExecutable),
             QString::fromLatin1(reason));
}

QString locateApplication(const QString& configured, const QString& helperDirectory) {
    const auto executable = [](const QString& path) {
        const QFileInfo info(path);
        return info.isFile() && info.isExecutable() ? info.canonicalFilePath() : QString();
    };
    // A configured path is final: if it is not an executable file the result is empty, and the
    // places below are not tried.
    if (!configured.isEmpty()) {
        return executable(configured);
    }
    const QDir dir(helperDirectory);
    // The first match wins. For a helper in /opt/k/helper these are /opt/k/helper/kestrevane, then
    // /opt/k/app/kestrevane.
    for (const QString& candidate : {dir.filePath(QStringLiteral("kestrevane")),
                                     dir.filePath(QStringLiteral("../app/kestrevane"))}) {
        if (const QString found = executable(candidate); !found.isEmpty()) {
            return found;
        }
    }
    return {};
}

} // namespace kestrevane
