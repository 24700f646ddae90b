#pragma once
// What a shown window painted: the region each of its widgets received in paint events since the
// log was made or cleared.
#include <QApplication>
#include <QPaintEvent>
#include <QWidget>

#include <map>

namespace testsupport {

class PaintedWidgets : public QObject {
public:
    explicit PaintedWidgets(const QWidget* window) : window_(window) { qApp->installEventFilter(this); }
    ~PaintedWidgets() override { qApp->removeEventFilter(this); }

    bool painted(const QWidget* widget) const { return regions_.count(widget) != 0; }
    // The region `widget` painted, in its own coordinates (empty when it painted nothing).
    QRegion region(const QWidget* widget) const {
        const auto found = regions_.find(widget);
        return found == regions_.end() ? QRegion() : found->second;
    }
    void clear() { regions_.clear(); }
    const std::map<const QWidget*, QRegion>& regions() const { return regions_; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::Paint) {
            auto* widget = qobject_cast<QWidget*>(watched);
            if (widget != nullptr && widget->window() == window_) {
                regions_[widget] += static_cast<QPaintEvent*>(event)->region();
            }
        }
        return false;
    }

private:
    const QWidget* window_;
    std::map<const QWidget*, QRegion> regions_;
};

// Runs the event loop until posted updates have been painted.
inline void settlePaints() {
    for (int i = 0; i < 5; ++i) {
        QCoreApplication::processEvents();
    }
}

} // namespace testsupport
