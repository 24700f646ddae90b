// The Now Playing panel rendered offscreen in its panel window's frame, in every track state, dark
// and light, into panels-sheets/nowplaying-<appearance>.png, with probes for what would go wrong.
#include "nowplaying/NowPlayingPanel.h"
#include "nowplaying/SeekBar.h"
#include "panels/PanelSheetSupport.h"

#include <QAbstractButton>
#include <QAbstractSlider>
#include <QBuffer>
#include <QCoreApplication>
#include <QKeyEvent>
#include <QPainter>

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

using namespace kestrevane;

namespace {

// Renders the whole panel offscreen in six track states and two appearances, probes the pictures
// and controls, and saves one sheet per appearance. render() builds a fresh store, state and
// widget tree for each picture and copies out what the probes need, as the widgets don't outlive
// the call. The remaining tests skip the frame: one paints the seek bar straight into small
// images, the other sends key events to the slider of a bare panel.
QByteArray redCover() {
    QImage image(120, 120, QImage::Format_RGB32);
    // The artwork probes look for this same colour, so the two must change together.
    image.fill(QColor(220, 30, 30));
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return png;
}

// The base state that the paused and live variants are derived from by changing single fields.
NowPlayingSnapshot playing() {
    NowPlayingSnapshot s = NowPlayingSnapshot::nothingPlaying();
    s.hasTrack = true;
    s.title = QStringLiteral("Midnight Window (Extended Version With A Long Title)");
    s.artist = QStringLiteral("The Quiet Harbour");
    s.album = QStringLiteral("Lanterns");
    s.artworkPNG = redCover();
    s.positionSec = 100;
    s.durationSec = 200;
    s.isPlaying = true;
    s.volume = 0.7;
    return s;
}

struct Render {
    QImage image;
    QPoint artwork;  // centre of the artwork tile in the image
    // Stays empty if no button of the expected size is found.
    QString playButton;
    bool lowerEnabled = false;
};

// With volumeSends set, the call also steps the volume slider and counts the resulting sends; with
// null the slider is left alone.
Render render(const NowPlayingSnapshot& snapshot, Appearance appearance, int* volumeSends = nullptr) {
    MetricStore store(0);
    AppState state(false);
    state.setAppearance(appearance);
    store.setNowPlaying(snapshot);
    state.setActive(ModuleID::mus);
    const ViewEnvironment env = panelsheets::environmentFor(state);
    PanelCallbacks callbacks;
    callbacks.onSetVolume = [volumeSends](double) {
        if (volumeSends != nullptr) {
            ++*volumeSends;
        }
    };
    auto* host = new PanelHost(ModuleID::mus, store, state, env, callbacks, {}, nullptr,
                               [](const PanelBodyContext& c, QWidget* parent) -> QWidget* {
                                   return new NowPlayingPanel(c.store, c.environment, c.callbacks, parent);
                               });
    PanelViewport viewport(host, env, true, ViewportCallbacks{});
    const int height = host->heightForWidth(panelsheets::panelWidth) + 26;
    Render result;
    result.image = themetest::render(viewport, QSize(panelsheets::panelWidth, height), chromeBackground(env.theme));
    // The cast holds because the factory given to the host builds a NowPlayingPanel.
    auto* panel = static_cast<NowPlayingPanel*>(host->moduleView());
    const auto tiles = panel->findChildren<QWidget*>();
    for (QWidget* child : tiles) {
        // The artwork tile is recognised by its size alone. If that size changes in the panel, the
        // centre stays at (0, 0) and the colour probes read the wrong place. It is mapped to the
        // viewport because that is what was drawn into the image.
        if (child->size() == QSize(62, 62)) {
            result.artwork = child->mapTo(&viewport, child->rect().center());
        }
    }
    for (QAbstractButton* button : panel->findChildren<QAbstractButton*>()) {
        // The play button is found by size too, so this number must follow the panel's layout.
        if (button->size() == QSize(38, 38)) {
            result.playButton = button->accessibleName();
            result.lowerEnabled = button->isEnabled();
        }
    }
    // Runs after the picture is taken, so the step can't alter it.
    if (volumeSends != nullptr) {
        // A screen reader's step sends at once.
        panel->findChild<QAbstractSlider*>()->triggerAction(QAbstractSlider::SliderSingleStepAdd);
    }
    return result;
}

} // namespace

TEST(NowPlayingPanelSheet, EveryStateDarkAndLight) {
    NowPlayingSnapshot paused = playing();
    paused.isPlaying = false;
    // Present but undecodable, unlike the live case, which has no artwork at all.
    paused.artworkPNG = QByteArray("not an image");
    NowPlayingSnapshot live = playing();
    live.title = QStringLiteral("Radio Kestrel");
    live.album.clear();
    live.artworkPNG.reset();
    live.durationSec = 0;
    live.positionSec = 75;
    NowPlayingSnapshot refused = NowPlayingSnapshot::unavailable();
    refused.unavailableReason = QStringLiteral("Spotify refused to be controlled by Kestrevane.");

    for (const Appearance appearance : {Appearance::dark, Appearance::light}) {
        int sends = 0;
        const Render a = render(playing(), appearance, &sends);
        const Render b = render(paused, appearance);
        const Render c = render(live, appearance);
        const Render d = render(NowPlayingSnapshot::nothingPlaying(), appearance);
        const Render e = render(refused, appearance);
        const Render f = render(NowPlayingSnapshot::unavailable(), appearance);

        // The decoded artwork fills its tile; bytes that are no image show the placeholder.
        EXPECT_TRUE(themetest::near(a.image.pixelColor(a.artwork), QColor(220, 30, 30), 8));
        // The tolerance is wider than for the match above, so the placeholder has to differ
        // clearly from the cover's red.
        EXPECT_FALSE(themetest::near(b.image.pixelColor(b.artwork), QColor(220, 30, 30), 40));
        // The tile's shadow falls below it, darker than the same row beside it.
        const QColor under = a.image.pixelColor(a.artwork + QPoint(0, 31 + 5));
        // The tile is 62 high, so 31 below its centre is the edge and 5 more lies in the shadow.
        // The comparison point is in the same row, 40 pixels in from the right.
        const QColor beside = a.image.pixelColor(QPoint(a.image.width() - 40, a.artwork.y() + 31 + 5));
        EXPECT_LT(under.lightness() + 3, beside.lightness()) << under.name().toStdString();
        // The empty seed's placeholder is the same in every empty state.
        EXPECT_EQ(d.image.pixelColor(d.artwork + QPoint(-20, -20)), f.image.pixelColor(f.artwork + QPoint(-20, -20)));
        EXPECT_EQ(a.playButton, QStringLiteral("Pause"));
        EXPECT_EQ(b.playButton, QStringLiteral("Play"));
        EXPECT_TRUE(a.lowerEnabled);
        EXPECT_FALSE(d.lowerEnabled);
        EXPECT_EQ(sends, 1);

        // The checks above are EXPECTs, which don't stop the test, so the sheet is still written
        // for inspection when one fails.
        ASSERT_TRUE(panelsheets::saveSheet({{&a.image, &b.image, &c.image}, {&d.image, &e.image, &f.image}}, appearance,
                                           appearance == Appearance::dark ? QStringLiteral("nowplaying-dark.png")
                                                                          : QStringLiteral("nowplaying-light.png")));
    }
}

TEST(NowPlayingPanelSheet, SeekBarFillStaysWithinItsTrack) {
    SeekBarLook look;
    look.track = Qt::blue;
    look.fill = Qt::red;
    const auto paint = [&](double fraction) {
        QImage image(100, 14, QImage::Format_ARGB32_Premultiplied);
        // A new QImage holds undefined pixels; clearing it makes whatever the bar didn't paint
        // read as transparent.
        image.fill(Qt::transparent);
        QPainter painter(&image);
        paintSeekBar(painter, QRectF(0, 0, 100, 14), fraction, look);
        return image;
    };
    // 1.7 is drawn as a full bar: red almost to the right end, while the corner pixel outside the
    // track's shape stays clear.
    const QImage over = paint(1.7);
    EXPECT_EQ(over.pixelColor(96, 7), QColor(Qt::red));
    EXPECT_EQ(over.pixelColor(99, 1), QColor(Qt::transparent));
    // A negative fraction leaves the bar unfilled, so even its left end shows the track.
    EXPECT_EQ(paint(-0.5).pixelColor(4, 7), QColor(Qt::blue));
    EXPECT_EQ(paint(0.5).pixelColor(60, 7), QColor(Qt::blue));
    EXPECT_EQ(paint(0.5).pixelColor(40, 7), QColor(Qt::red));
}

TEST(NowPlayingPanelKeys, HomeAndEndSetTheVolumeToItsEndsAndTheArrowsStepATenth) {
    MetricStore store(0);
    store.setNowPlaying(playing());  // at 0.7
    std::vector<double> sent;
    PanelCallbacks callbacks;
    callbacks.onSetVolume = [&sent](double volume) { sent.push_back(volume); };
    NowPlayingPanel panel(store, ViewEnvironment{}, callbacks);
    auto* slider = panel.findChild<QAbstractSlider*>();
    ASSERT_NE(slider, nullptr);
    const auto key = [slider](int code) {
        QKeyEvent press(QEvent::KeyPress, code, Qt::NoModifier);
        // sendEvent delivers before it returns, so `sent` is filled by then without an event loop
        // or a visible window.
        QCoreApplication::sendEvent(slider, &press);
    };
    struct Row {
        const char* what;
        int key;
        double sent;
    };
    // The order matters, as each key starts from the volume the one before it left. The store
    // still says 0.7, so the 0.1 after Home shows that a step counts from the value just sent.
    const Row rows[] = {
        {"Home: silent", Qt::Key_Home, 0.0},
        {"Right from silent: a tenth", Qt::Key_Right, 0.1},
        {"End: full", Qt::Key_End, 1.0},
        {"Left from full: a tenth down", Qt::Key_Left, 0.9},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        sent.clear();
        key(row.key);
        // Exactly one send per key; a second one, or none, fails here before front() is read.
        ASSERT_EQ(sent.size(), 1u);
        EXPECT_NEAR(sent.front(), row.sent, 1e-9);
        // The slider counts in whole percent, so 0.9 must leave it at 90.
        EXPECT_EQ(slider->value(), static_cast<int>(std::lround(row.sent * 100)));
    }
}
