#pragma once
// Where the AI readers find their tools' folders: a folder the user granted (see
// core/SecurityScopedResource.h), or the tool's folder in the home folder.
#include "core/SecurityScopedResource.h"

#include <QByteArray>
#include <QString>
#include <memory>
#include <optional>

namespace kestrevane {

enum class ExternalResourceKind { claudeFolder, codexFolder };

// ".claude" / ".codex".
QString folderName(ExternalResourceKind kind);
// "projects" / "sessions": the subfolder that holds the logs.
QString requiredSubfolder(ExternalResourceKind kind);

// The user's home folder: $HOME when set (tests point it elsewhere), else the user database.
QString userHomeFolder();

// The tool's folder in `home` (default: userHomeFolder()), e.g. ~/.claude.
QString defaultFolder(ExternalResourceKind kind, const std::optional<QString>& home = std::nullopt);

// The folder that holds the logs of `root`: the root itself when it is named like the required
// subfolder, else root/<required subfolder>. Links on the way are resolved here, once (the
// granted folder or the subfolder may be symbolic links, as dotfile managers make them); the
// readers follow no link below the folder returned. A path that does not resolve is returned
// cleaned, as given, and reading it then fails as for any missing folder.
QString resolvedLogFolder(const QString& root, ExternalResourceKind kind);

// True when resolvedLogFolder(folder) is a directory: exactly the folders the readers can scan.
bool isValidFolder(const QString& folder, ExternalResourceKind kind);

// The folder a reader reads, with the access that keeps it open.
struct LogFolderSource {
    QString root;                                      // absolute folder path
    std::unique_ptr<SecurityScopedResource> access;    // present when opened from a grant
    std::optional<QByteArray> refreshedGrant;          // a renewed grant to store back
};

// Opens `grant` when there is one and it can be opened; otherwise (no grant, or one that fails)
// the default folder in `home`. Never fails; a failing grant is not reported.
LogFolderSource openLogFolder(ExternalResourceKind kind, const std::optional<QByteArray>& grant,
                              const std::optional<QString>& home = std::nullopt);

} // namespace kestrevane
