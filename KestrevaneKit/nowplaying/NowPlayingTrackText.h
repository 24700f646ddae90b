#pragma once
// The Now Playing panel's text column: the title, then artist and album, or the reason Now Playing
// is unavailable in up to four lines. One element for a screen reader.
#include "core/NowPlayingSnapshot.h"
#include "theme/ViewEnvironment.h"

#include <QWidget>

namespace kestrevane {

class NowPlayingTrackText : public QWidget {
public:
    explicit NowPlayingTrackText(QWidget* parent = nullptr);
    void show(const NowPlayingSnapshot& snapshot, const ViewEnvironment& environment);

    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return {0, heightForWidth(width())}; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    NowPlayingSnapshot snapshot_;
    ViewEnvironment environment_;
};

} // namespace kestrevane
