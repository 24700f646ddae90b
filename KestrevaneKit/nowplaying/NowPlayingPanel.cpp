/*
 * Lays out the player controls and keeps them in step with the store's snapshot. Every change,
 * whether from the store, the environment or a volume gesture, ends in refresh(), which passes the
 * snapshot to the child widgets and decodes the artwork; painting then uses that cached image.
 * Volume gestures go through volume_, which decides what is sent and what the slider shows
 * meanwhile. The store is held weakly, so the methods that read it check that it still exists.
 */
#include "nowplaying/NowPlayingPanel.h"

#include "nowplaying/NowPlayingGlyphs.h"
#include "nowplaying/NowPlayingProgress.h"
#include "nowplaying/NowPlayingTexts.h"
#include "nowplaying/NowPlayingTrackText.h"
#include "nowplaying/PlayPauseButton.h"
#include "nowplaying/VolumeSlider.h"
#include "theme/ShadowPainter.h"

#include <QGraphicsOpacityEffect>
#include <QHBoxLayout>
#include <QLinearGradient>
#include <QPaintEvent>
#include <QPainter>
#include <QVBoxLayout>

namespace kestrevane {

namespace {

constexpr int artworkSide = 62;
constexpr double artworkRadius = 10;
const ShadowLayers artworkShadow{ShadowLayer{QColor::fromRgbF(0, 0, 0, 0.35), 7, 0, 4}};

// Paints the speaker glyph beside the volume slider; hidden from screen readers.
class SpeakerView : public QWidget {
public:
    explicit SpeakerView(QWidget* parent) : QWidget(parent) { setFixedSize(11, 12); }
    void setColor(QColor color) {
        color_ = color;
        update();
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setOpacity(0.6);
        painter.fillPath(speakerGlyph(QRectF(rect())), color_);
    }

private:
    QColor color_;
};

} // namespace

NowPlayingPanel::NowPlayingPanel(MetricStore& store, const ViewEnvironment& environment,
                                 const PanelCallbacks& callbacks, QWidget* parent)
    : QWidget(parent), store_(&store), environment_(environment), callbacks_(callbacks) {
    // Started first because the refresh at the end of the constructor already reads the time.
    clock_.start();
    setAccessibleName(QString::fromUtf8(nowplayingtexts::panelName));
    auto* root = new QVBoxLayout(this);
    root->setContentsMargins(0, 0, 0, 0);
    root->setSpacing(12);

    auto* header = new QHBoxLayout;
    header->setSpacing(11);
    artworkTile_ = new QWidget(this);
    artworkTile_->setFixedSize(artworkSide, artworkSide);
    header->addWidget(artworkTile_, 0, Qt::AlignTop);
    text_ = new NowPlayingTrackText(this);
    header->addWidget(text_, 1, Qt::AlignTop);
    root->addLayout(header);

    // Progress, transport and volume share one parent, so refresh() can disable and dim them
    // together.
    lower_ = new QWidget(this);
    auto* lower = new QVBoxLayout(lower_);
    lower->setContentsMargins(0, 0, 0, 0);
    lower->setSpacing(12);
    progress_ = new NowPlayingProgress(lower_);
    lower->addWidget(progress_);

    auto* transport = new QHBoxLayout;
    transport->setSpacing(22);
    transport->addStretch();
    previous_ = new SideButton(SkipDirection::prev, lower_);
    playPause_ = new PlayPauseButton(lower_);
    next_ = new SideButton(SkipDirection::next, lower_);
    transport->addWidget(previous_, 0, Qt::AlignVCenter);
    transport->addWidget(playPause_, 0, Qt::AlignVCenter);
    transport->addWidget(next_, 0, Qt::AlignVCenter);
    transport->addStretch();
    lower->addLayout(transport);

    auto* volumeRow = new QHBoxLayout;
    volumeRow->setSpacing(8);
    speaker_ = new SpeakerView(lower_);
    slider_ = new VolumeSlider(lower_);
    volumeRow->addWidget(speaker_, 0, Qt::AlignVCenter);
    volumeRow->addWidget(slider_, 1);
    lower->addLayout(volumeRow);
    root->addWidget(lower_);

    connect(previous_, &QAbstractButton::clicked, this, [this] { callbacks_.onPrev(); });
    connect(playPause_, &QAbstractButton::clicked, this, [this] { callbacks_.onPlayPause(); });
    connect(next_, &QAbstractButton::clicked, this, [this] { callbacks_.onNext(); });
    // While dragging, volume_ holds back values that come too soon after the last send. The slider
    // is refreshed either way, so it follows the pointer even when nothing is sent.
    slider_->onDrag = [this](double value) {
        if (const auto send = volume_.dragged(value, now())) {
            sendVolume(*send);
        } else {
            refresh();
        }
    };
    // The end of a drag is sent without regard to the gap, so the player gets the final value even
    // if the last drag step was held back.
    slider_->onDragEnd = [this](double value) { sendVolume(volume_.finished(value, now())); };
    slider_->onSet = [this](double value) { sendVolume(volume_.finished(value, now())); };
    slider_->onStep = [this](int direction) {
        // With the store gone there is no published volume, so the step starts from the middle.
        const double published = store_ ? store_->nowPlaying().volume : 0.5;
        sendVolume(volume_.adjusted(direction, published, now()));
    };

    connect(&store, &MetricStore::nowPlayingChanged, this, &NowPlayingPanel::refresh);
    // Both calls use the child widgets, so they must come after all of these are created.
    applyColors();
    refresh();
}

// Seconds since the panel was built. VolumeControl only compares differences, so the starting
// point does not matter.
double NowPlayingPanel::now() const { return static_cast<double>(clock_.elapsed()) / 1000.0; }

// volume_ has recorded the value before this runs, so the refresh shows the new volume rather than
// the one the player last published.
void NowPlayingPanel::sendVolume(double value) {
    callbacks_.onSetVolume(value);
    refresh();
}

void NowPlayingPanel::setEnvironment(const ViewEnvironment& environment) {
    environment_ = environment;
    applyColors();
    refresh();
}

void NowPlayingPanel::applyColors() {
    const Theme& theme = environment_.theme;
    previous_->setColors(theme.text, theme.tile);
    next_->setColors(theme.text, theme.tile);
    playPause_->setColors(theme.text, theme.tile);
    playPause_->setReduceMotion(environment_.reduceMotion);
    static_cast<SpeakerView*>(speaker_)->setColor(theme.sub);
    SeekBarLook look;
    look.trackHeight = 4;
    look.radius = 2;
    look.vPad = 5;
    look.track = theme.hair;
    look.fill = theme.sub;
    // Raises the opacity by the ratio 0.70 to 0.62, so an alpha of 0.62 becomes 0.70. The cap is
    // needed because an alpha of 0.9 would come out at about 1.02.
    look.fill.setAlphaF(std::min(1.0f, static_cast<float>(look.fill.alphaF() * (0.70 / 0.62))));
    slider_->setLook(look);
}

// Can run at any time and repeatedly: it reads everything afresh from the snapshot and keeps no
// record of what changed.
void NowPlayingPanel::refresh() {
    if (!store_) {
        return;
    }
    const NowPlayingSnapshot& snapshot = store_->nowPlaying();
    // Comes before the repaint is requested, so paintEvent finds the image for the current track.
    loadArtwork(nowplayingpanel::artworkKey(snapshot));
    text_->show(snapshot, environment_);
    progress_->show(snapshot, environment_);
    playPause_->setPlaying(snapshot.isPlaying);
    slider_->showVolume(volume_.current(snapshot.volume, now()));

    lower_->setEnabled(snapshot.hasTrack);
    if (snapshot.hasTrack) {
        // The widget owns its effect, so setting null also deletes the dimming one.
        lower_->setGraphicsEffect(nullptr);
    } else if (lower_->graphicsEffect() == nullptr) {
        // Adds the effect only when there is none; otherwise each refresh without a track would
        // build a new one.
        auto* dim = new QGraphicsOpacityEffect(lower_);
        dim->setOpacity(0.4);
        lower_->setGraphicsEffect(dim);
    }
    update();
}

void NowPlayingPanel::loadArtwork(const std::optional<QString>& key) {
    if (!key) {
        cachedArtwork_.reset();
        return;
    }
    // Refreshes that change only the position or volume stop here and do not decode the image
    // again.
    if (cachedArtwork_ && cachedArtwork_->key == *key) {
        return;
    }
    QImage image;
    const auto& bytes = store_->nowPlaying().artworkPNG;
    if (bytes && image.loadFromData(*bytes)) {
        cachedArtwork_ = CachedArtwork{*key, std::move(image)};
    } else {
        // Bytes that cannot be decoded leave no image, so the placeholder is drawn and the next
        // refresh tries again.
        cachedArtwork_.reset();
    }
}

void NowPlayingPanel::paintEvent(QPaintEvent* event) {
    if (!store_) {
        return;
    }
    // The panel draws only the artwork tile and its shadow; a child's repaint (a pressed button,
    // the moving progress) that doesn't reach them draws nothing here.
    const QRectF tile = QRectF(artworkTile_->geometry());
    // (The blur's faint rim lies a little past the nominal extent.)
    const QRectF reach = tile.marginsAdded(shadowExtent(artworkShadow) + QMarginsF(3, 3, 3, 3));
    if (!event->region().intersects(reach.toAlignedRect())) {
        return;
    }
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    // The blurred shadow is made once per size and scale, not at every repaint.
    const qreal scale = devicePixelRatioF();
    // The image is sized in device pixels: at scale 2, a side of 90 units takes 180 pixels.
    // Setting the ratio on it lets the drawing below go on in logical units.
    const QSize pixels = (reach.size() * scale).toSize();
    if (shadow_.size() != pixels || shadow_.devicePixelRatio() != scale) {
        shadow_ = QImage(pixels, QImage::Format_ARGB32_Premultiplied);
        shadow_.setDevicePixelRatio(scale);
        shadow_.fill(Qt::transparent);
        QPainter cache(&shadow_);
        cache.setRenderHint(QPainter::Antialiasing);
        QPainterPath local;
        // The cached image has its own origin at the corner of `reach`, so the tile is moved by
        // that much.
        local.addRoundedRect(tile.translated(-reach.topLeft()), artworkRadius, artworkRadius);
        paintShadowLayers(cache, local, artworkShadow);
    }
    // Drawn before the clip is set, which would cut away everything outside the tile, and before
    // the artwork that covers its middle.
    painter.drawImage(reach.topLeft(), shadow_);
    QPainterPath shape;
    shape.addRoundedRect(tile, artworkRadius, artworkRadius);
    painter.save();
    painter.setClipPath(shape);
    const NowPlayingSnapshot& snapshot = store_->nowPlaying();
    const auto key = nowplayingpanel::artworkKey(snapshot);
    // The key is compared again because the snapshot can be newer than the cached image; an old
    // cover must not appear for a new track.
    if (cachedArtwork_ && key && cachedArtwork_->key == *key) {
        // Fills the tile and lets the excess fall outside the clip: a 300 by 200 image becomes 93
        // by 62, losing 15.5 on the left and right.
        const QSizeF size = QSizeF(cachedArtwork_->image.size()).scaled(tile.size(), Qt::KeepAspectRatioByExpanding);
        painter.drawImage(QRectF(tile.center().x() - size.width() / 2, tile.center().y() - size.height() / 2,
                                 size.width(), size.height()),
                          cachedArtwork_->image);
    } else {
        // Seeded with the track's own text, so a track keeps the same colours at each repaint.
        const auto [first, second] = nowplayingpanel::placeholderColors(snapshot.title + snapshot.artist);
        QLinearGradient gradient(tile.topLeft(), tile.bottomRight());
        gradient.setColorAt(0, first);
        gradient.setColorAt(1, second);
        painter.fillRect(tile, gradient);
        const QRectF note(tile.center().x() - 11, tile.center().y() - 11, 22, 22);
        painter.fillPath(noteGlyph(note), Qt::white);
    }
    painter.restore();
}

} // namespace kestrevane
