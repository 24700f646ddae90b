#pragma once
// Decides whether a connecting client may talk to the helper: the same user, running the installed
// application. Without a well-formed Team ID or without a known application path it refuses every
// client, and says so once in the log when it is made.
#include "platform/HelperPeerCheck.h"

#include <QString>
#include <optional>

namespace kestrevane {

class HelperPeerGate {
public:
    // `teamIdentifier` and `applicationPath` come from the build; the path is resolved here.
    static HelperPeerGate make(const QString& teamIdentifier, const QString& applicationPath,
                               const QString& procRoot = QString());

    bool refusesEveryone() const { return !policy_.has_value(); }
    // Checks the peer of an accepted socket before anything is read from it.
    bool admits(int socketDescriptor) const { return !refusal(socketDescriptor); }
    // The same check: nothing when the peer is admitted, else who it was and why it was refused
    // ("uid 1000, executable /usr/bin/nc (not the application)"), for the log.
    std::optional<QString> refusal(int socketDescriptor) const;

private:
    std::optional<platform::HelperPeerPolicy> policy_;
    QString procRoot_;
};

// The application executable the helper serves: `configured` when set, else the application built
// or installed beside the helper. Empty when none is found.
QString locateApplication(const QString& configured, const QString& helperDirectory);

} // namespace kestrevane
