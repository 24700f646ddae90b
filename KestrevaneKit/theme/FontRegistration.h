#pragma once
// Registers the application's own font files for this process.
#include <QString>
#include <functional>
#include <optional>

namespace kestrevane {

// Adds one font file to the process's font database; returns an error text on failure.
using FontFileRegistrar = std::function<std::optional<QString>(const QString& path)>;

// The folder that holds the application's resources: the executable's folder when it has a
// "Fonts" folder beside it, else an installed copy's <prefix>/share/kestrevane when that has one,
// else the build tree's resource folder; empty when there is none.
QString bundledResourceFolder();

// Registers every .ttf/.otf file (extension in any case) of `folder`, in listing order. An
// unreadable folder logs "custom fonts unavailable" once; a file that fails logs one line and is
// skipped. A file already registered is skipped silently.
void registerFonts(const QString& folder, const FontFileRegistrar& registrar = {});

// Registers "<resource folder>/Fonts"; does nothing without a resource folder. Call once, on the
// main thread, before anything is drawn in the bundled faces.
void registerBundledFonts();

} // namespace kestrevane
