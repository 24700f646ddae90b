#pragma once
// The Now Playing module's panel: artwork, title, artist and album, the playing position or a live
// badge, the transport buttons and the volume slider. It reads the store's Now Playing snapshot,
// redraws when it changes and reaches the player only through the four media callbacks.
#include "core/MetricStore.h"
#include "nowplaying/NowPlayingPanelRules.h"
#include "theme/PanelCallbacks.h"
#include "theme/ViewEnvironment.h"

#include <QElapsedTimer>
#include <QImage>
#include <QPointer>
#include <QWidget>

#include <optional>

namespace kestrevane {

class PlayPauseButton;
class SideButton;
class VolumeSlider;
class NowPlayingTrackText;
class NowPlayingProgress;

class NowPlayingPanel : public QWidget, public EnvironmentAware {
public:
    NowPlayingPanel(MetricStore& store, const ViewEnvironment& environment, const PanelCallbacks& callbacks,
                    QWidget* parent = nullptr);

    void setEnvironment(const ViewEnvironment& environment) override;
    // The artwork decoded for the current key, if any (for tests).

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    struct CachedArtwork {
        QString key;
        QImage image;
    };

    void refresh();
    void loadArtwork(const std::optional<QString>& key);
    void applyColors();
    double now() const;
    void sendVolume(double value);

    QPointer<MetricStore> store_;
    ViewEnvironment environment_;
    PanelCallbacks callbacks_;
    nowplayingpanel::VolumeControl volume_;
    std::optional<CachedArtwork> cachedArtwork_;
    QImage shadow_;  // the artwork tile's shadow, drawn once per size and scale
    QElapsedTimer clock_;
    QWidget* artworkTile_ = nullptr;
    NowPlayingTrackText* text_ = nullptr;
    QWidget* lower_ = nullptr;
    NowPlayingProgress* progress_ = nullptr;
    SideButton* previous_ = nullptr;
    PlayPauseButton* playPause_ = nullptr;
    SideButton* next_ = nullptr;
    QWidget* speaker_ = nullptr;
    VolumeSlider* slider_ = nullptr;
};

} // namespace kestrevane
