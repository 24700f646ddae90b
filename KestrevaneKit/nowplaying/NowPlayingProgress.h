#pragma once
// The Now Playing panel's progress section: the bar with elapsed and remaining time, or for a live
// stream the "LIVE" badge with the time played. One element for a screen reader.
#include "core/NowPlayingSnapshot.h"
#include "theme/ViewEnvironment.h"

#include <QWidget>

namespace kestrevane {

class NowPlayingProgress : public QWidget {
public:
    explicit NowPlayingProgress(QWidget* parent = nullptr);
    void show(const NowPlayingSnapshot& snapshot, const ViewEnvironment& environment);
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    int preferredHeight() const;

    NowPlayingSnapshot snapshot_;
    ViewEnvironment environment_;
};

} // namespace kestrevane
