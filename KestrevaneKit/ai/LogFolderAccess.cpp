/*
 * Builds the folder paths a log reader starts from. openLogFolder picks a root, from the grant or
 * else from defaultFolder; resolvedLogFolder maps such a root to the subfolder with the logs, and
 * isValidFolder tests that same mapping. No result is kept between calls.
 */
#include "ai/LogFolderAccess.h"

#include <QDir>
#include <QFileInfo>
#include <pwd.h>
#include <unistd.h>

namespace kestrevane {

QString folderName(ExternalResourceKind kind) {
    return kind == ExternalResourceKind::claudeFolder ? QStringLiteral(".claude") : QStringLiteral(".codex");
}

QString requiredSubfolder(ExternalResourceKind kind) {
    return kind == ExternalResourceKind::claudeFolder ? QStringLiteral("projects") : QStringLiteral("sessions");
}

QString userHomeFolder() {
    const QByteArray home = qgetenv("HOME");
    // qgetenv gives an empty array for an unset variable too, so an empty HOME falls through to
    // the user database.
    if (!home.isEmpty()) {
        return QDir::cleanPath(QFile::decodeName(home));
    }
    if (const passwd* entry = ::getpwuid(::getuid()); entry != nullptr && entry->pw_dir != nullptr && *entry->pw_dir) {
        return QDir::cleanPath(QFile::decodeName(entry->pw_dir));
    }
    return QDir::homePath();
}

QString defaultFolder(ExternalResourceKind kind, const std::optional<QString>& home) {
    return QDir(home.value_or(userHomeFolder())).filePath(folderName(kind));
}

QString resolvedLogFolder(const QString& root, ExternalResourceKind kind) {
    const QString clean = QDir::cleanPath(root);
    // For claudeFolder, /a becomes /a/projects, while /a/projects/ stays /a/projects: cleaning
    // first drops the trailing slash, which would leave fileName() empty.
    const QString logs =
        QFileInfo(clean).fileName() == requiredSubfolder(kind) ? clean : clean + QLatin1Char('/') + requiredSubfolder(kind);
    const QString resolved = QFileInfo(logs).canonicalFilePath();
    return resolved.isEmpty() ? logs : resolved;
}

bool isValidFolder(const QString& folder, ExternalResourceKind kind) {
    return QFileInfo(resolvedLogFolder(folder, kind)).isDir();
}

LogFolderSource openLogFolder(ExternalResourceKind kind, const std::optional<QByteArray>& grant,
                              const std::optional<QString>& home) {
    LogFolderSource source;
    if (grant) {
        SecurityScopedResource::OpenResult opened = SecurityScopedResource::open(*grant);
        if (opened.resource) {
            source.root = opened.resource->url();
            // A bookmark equal to the grant is not passed on, so refreshedGrant is set only when
            // there is something new to store.
            if (opened.resource->refreshedBookmark() && *opened.resource->refreshedBookmark() != *grant) {
                source.refreshedGrant = opened.resource->refreshedBookmark();
            }
            // Moved last, as the lines above still read through opened.resource.
            source.access = std::move(opened.resource);
            return source;
        }
    }
    source.root = defaultFolder(kind, home);
    return source;
}

} // namespace kestrevane
