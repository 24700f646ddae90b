#pragma once
// Where the privileged metrics collector reads from: the machine's own trees and clocks by
// default; tests point it at recorded trees and a hand-driven clock.
#include "core/Clock.h"
#include "nowplaying/NowPlayingProvider.h"

#include <QString>
#include <memory>

namespace kestrevane {

struct PrivilegedMetricsCollectorSources {
    QString root = QStringLiteral("/");       // holds proc/diskstats and the mount table (disk activity)
    QString sysRoot = QStringLiteral("/sys"); // power supplies, hwmon sensors, thermal zones, DRM GPUs
    QString pciIdsPath;                       // the PCI name database; empty for the system's own
    std::shared_ptr<const Clock> clock = Clock::system();
    // The Now Playing provider's adapter and fallback; unset: the media adapter beside the
    // application the helper serves, and MPRIS on the session bus.
    NowPlayingProvider::Options nowPlaying;
};

// The media adapter beside the application the helper serves: in the folder of the configured
// application path when there is one, else beside the helper or in the build tree's app folder.
std::optional<QString> locateServedMediaAdapter(const QString& configuredApplication, const QString& helperDirectory);

} // namespace kestrevane
