/*
 * Finds the folder that carries the application's Fonts folder and adds the font files in it to
 * Qt's process-wide font database. registerBundledFonts drives the rest: it resolves the folder,
 * hands it to registerFonts, then checks that the label and figure families can be found. A
 * failure ends in a log line rather than an error to the caller, and the interface goes on with
 * system faces. One set of paths, shared between calls, keeps a file from being added twice.
 */
#include "theme/FontRegistration.h"

#include "core/Log.h"
#include "theme/Fonts.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QFontDatabase>
#include <QSet>
#include <optional>

namespace kestrevane {

namespace {

// Files this process has registered, by absolute path; a second registration is silent.
QSet<QString>& registeredFiles() {
    // Built on first use and kept until the process ends. Nothing here locks it, so registration
    // belongs on one thread.
    static QSet<QString> files;
    return files;
}

std::optional<QString> addToFontDatabase(const QString& path) {
    if (QFontDatabase::addApplicationFont(path) < 0) {
        return QStringLiteral("the file is no usable font (%1)").arg(path);
    }
    return std::nullopt;
}

} // namespace

QString bundledResourceFolder() {
    const QString appDir = QCoreApplication::applicationDirPath();
    if (!appDir.isEmpty() && QFileInfo(QDir(appDir).filePath(QStringLiteral("Fonts"))).isDir()) {
        return appDir;
    }
#ifdef KESTREVANE_INSTALLED_RESOURCE_DIR
    if (!appDir.isEmpty()) {
        // filePath joins a relative macro to the executable's folder, and cleanPath folds its
        // steps: bin/../share/kestrevane becomes share/kestrevane.
        const QString installed = QDir::cleanPath(QDir(appDir).filePath(QStringLiteral(KESTREVANE_INSTALLED_RESOURCE_DIR)));
        if (QFileInfo(QDir(installed).filePath(QStringLiteral("Fonts"))).isDir()) {
            return installed;
        }
    }
#endif
#ifdef KESTREVANE_BUILD_RESOURCE_DIR
    // Returned without a check; registerFonts logs the case where it has no Fonts folder.
    return QStringLiteral(KESTREVANE_BUILD_RESOURCE_DIR);
#else
    return appDir;
#endif
}

void registerFonts(const QString& folder, const FontFileRegistrar& registrar) {
    const QDir dir(folder);
    const QFileInfo info(folder);
    if (!info.isDir() || !info.isReadable()) {
        const QString reason = info.exists() ? QStringLiteral("the folder “%1” cannot be read").arg(folder)
                                             : QStringLiteral("the folder “%1” does not exist").arg(folder);
        logLine(QStringLiteral("custom fonts unavailable; using system typography: %1").arg(reason));
        return;
    }
    const QFileInfoList entries = dir.entryInfoList(QDir::Files | QDir::NoDotAndDotDot, QDir::Name);
    for (const QFileInfo& entry : entries) {
        const QString extension = entry.suffix().toLower();
        if (extension != QLatin1String("ttf") && extension != QLatin1String("otf")) {
            continue;
        }
        const QString path = entry.absoluteFilePath();
        if (registeredFiles().contains(path)) {
            continue;
        }
        // An empty registrar selects Qt's own font database.
        const std::optional<QString> error = registrar ? registrar(path) : addToFontDatabase(path);
        if (error) {
            logLine(QStringLiteral("font registration failed: %1").arg(*error));
            continue;
        }
        // Reached on success alone, so a file that failed is tried again by the next call.
        registeredFiles().insert(path);
    }
}

void registerBundledFonts() {
    const QString resources = bundledResourceFolder();
    if (resources.isEmpty()) {
        return;
    }
    const QString folder = QDir(resources).filePath(QStringLiteral("Fonts"));
    registerFonts(folder);
    if (!QFileInfo(folder).isDir()) {
        return; // already reported
    }
    for (const QString& family : {Fonts::labelFamily, Fonts::figureFamily}) {
        if (!QFontDatabase::hasFamily(family)) {
            logLine(QStringLiteral("font “%1” unavailable; using the system font").arg(family));
        }
    }
}

} // namespace kestrevane
