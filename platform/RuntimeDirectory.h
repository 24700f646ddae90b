#pragma once
// The per-user runtime folder that holds the helper's socket.
#include <QString>

namespace kestrevane::platform {

struct RuntimeDirectory {
    QString path;   // the folder, when ready
    QString error;  // why it is not, otherwise

    bool ok() const { return error.isEmpty(); }

    // Creates `<runtimeRoot>/<name>` with mode 0700 when missing, then checks that it is a real
    // folder (not a symbolic link) owned by this user, and takes away any access of others.
    // `runtimeRoot` is normally $XDG_RUNTIME_DIR; an empty or relative root is refused.
    static RuntimeDirectory ensurePrivate(const QString& runtimeRoot, const QString& name);

    // The same for $XDG_RUNTIME_DIR.
    static RuntimeDirectory ensurePrivateInUserRuntime(const QString& name);
};

} // namespace kestrevane::platform
