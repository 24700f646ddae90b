/*
 * Turns a chosen folder into a grant and a grant back into an open resource; open stops at the
 * first check that fails and returns its message.
 */
#include "core/SecurityScopedResource.h"

#include "core/CoreTexts.h"

#include <QDir>
#include <QFileInfo>

namespace kestrevane {

QByteArray makeFolderGrant(const QString& chosenFolder) {
    if (chosenFolder.isEmpty()) {
        return {};
    }
    // Cleaning works on the text alone: "/a/b/../c" becomes "/a/c", and symbolic links are not
    // resolved.
    return QDir::cleanPath(QFileInfo(chosenFolder).absoluteFilePath()).toUtf8();
}

SecurityScopedResource::OpenResult SecurityScopedResource::open(const QByteArray& grant) {
    OpenResult result;
    if (grant.isEmpty()) {
        result.error = QString::fromUtf8(coretexts::folderNotChosen);
        return result;
    }
    const QString path = QString::fromUtf8(grant);
    // Decoding replaces invalid UTF-8, so bytes that do not survive the round trip are refused.
    if (grant.contains('\0') || !QDir::isAbsolutePath(path) || path.toUtf8() != grant) {
        result.error = QString::fromUtf8(coretexts::folderNotAbsolute);
        return result;
    }
    const QFileInfo info(path);
    if (!info.exists()) {
        result.error = QString::fromUtf8(coretexts::folderMissing).arg(path);
        return result;
    }
    if (!info.isDir()) {
        result.error = QString::fromUtf8(coretexts::folderNotDirectory).arg(path);
        return result;
    }
    // On Unix, reaching the entries inside a folder needs execute permission as well as read.
    if (!info.isReadable() || !info.isExecutable()) {
        result.error = QString::fromUtf8(coretexts::folderNotReadable).arg(path);
        return result;
    }
    result.resource.reset(new SecurityScopedResource(QDir::cleanPath(path)));
    return result;
}

} // namespace kestrevane
