#pragma once
// One entry of the recent-alerts list: the alert's title over "Open related activity", its time
// of day on the right, on a rounded tile; the whole tile is one button that opens what the alert
// was about.
#include "core/AlertLogEntry.h"
#include "theme/ViewEnvironment.h"

#include <QAbstractButton>

namespace kestrevane {

class AlertLogRow : public QAbstractButton {
    Q_OBJECT
public:
    AlertLogRow(const AlertLogEntry& entry, const ViewEnvironment& environment, QWidget* parent = nullptr);

    const AlertLogEntry& entry() const { return entry_; }
    // The entry's time of day in the user's locale and zone.
    QString timeText() const { return time_; }
    void setEnvironment(const ViewEnvironment& environment);

    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return QSize(120, heightForWidth(120)); }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    AlertLogEntry entry_;
    ViewEnvironment environment_;
    QString time_;
};

} // namespace kestrevane
