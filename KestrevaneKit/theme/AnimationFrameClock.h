#pragma once
// The clock that steps every animation of the app: a frame every 33 ms (30 a second) while any
// animation runs, none otherwise. Qt's own clock steps at 60 a second; the app's animations are
// short fades and fills of small figures and bars, where half the frames look the same and cost
// half the repaints.
#include <QAnimationDriver>
#include <QElapsedTimer>
#include <QTimer>

namespace kestrevane {

class AnimationFrameClock final : public QAnimationDriver {
public:
    static constexpr int frameMs = 33;

    explicit AnimationFrameClock(QObject* parent = nullptr);
    qint64 elapsed() const override;

protected:
    void start() override;
    void stop() override;

private:
    QTimer frames_;
    QElapsedTimer clock_;
};

} // namespace kestrevane
