#include "core/SecurityScopedResource.h"

#include "core/StateTexts.h"

#include <QDir>
#include <QFileInfo>

namespace kestrevane {

QByteArray makeFolderGrant(const QString& chosenFolder) {
    if (chosenFolder.isEmpty()) {
        return {};
    }
    return QDir::cleanPath(QFileInfo(chosenFolder).absoluteFilePath()).toUtf8();
}

SecurityScopedResource::OpenResult SecurityScopedResource::open(const QByteArray& grant) {
    OpenResult result;
    if (grant.isEmpty()) {
        result.error = QString::fromUtf8(statetexts::folderNotChosen);
        return result;
    }
    const QString path = QString::fromUtf8(grant);
    if (grant.contains('\0') || !QDir::isAbsolutePath(path) || path.toUtf8() != grant) {
        result.error = QString::fromUtf8(statetexts::folderNotAbsolute);
        return result;
    }
    const QFileInfo info(path);
    if (!info.exists()) {
        result.error = QString::fromUtf8(statetexts::folderMissing).arg(path);
        return result;
    }
    if (!info.isDir()) {
        result.error = QString::fromUtf8(statetexts::folderNotDirectory).arg(path);
        return result;
    }
    if (!info.isReadable() || !info.isExecutable()) {
        result.error = QString::fromUtf8(statetexts::folderNotReadable).arg(path);
        return result;
    }
    result.resource.reset(new SecurityScopedResource(QDir::cleanPath(path)));
    return result;
}

} // namespace kestrevane
