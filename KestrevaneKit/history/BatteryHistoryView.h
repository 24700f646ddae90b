#pragma once
// The battery history shown inline under the battery panel's disclosure: one scrolling column of
// cards (the period being recorded with its runtime estimate, comparable periods, recent periods,
// the health and cycle trend) under a loading line and the store's storage message, above a fixed
// footer. It reads the store and redraws when the store changes; it never writes to it.
#include "history/BatteryHistoryContent.h"
#include "theme/ViewEnvironment.h"

#include <QPointer>
#include <QTimer>
#include <QWidget>

class QScrollArea;
class QVBoxLayout;

namespace kestrevane {

class BatteryHistoryStore;

class BatteryHistoryView : public QWidget, public EnvironmentAware {
    Q_OBJECT
public:
    BatteryHistoryView(BatteryHistoryStore& history, const ViewEnvironment& environment,
                       BatteryHistoryDateFormat formatDate = localBatteryHistoryDateFormat(),
                       QWidget* parent = nullptr);

    void setEnvironment(const ViewEnvironment& environment) override;
    // Reads the store now (changes of the store arrive coalesced, once per event-loop turn).
    void refresh();
    const BatteryHistoryContent& content() const { return content_; }
    QScrollArea* scrollArea() const { return scroll_; }

    QSize sizeHint() const override;
    // The whole column's height at `width`; the host caps it and the column scrolls inside.
    int columnHeight(int width) const;
    QSize minimumSizeHint() const override { return {0, 0}; }

private:
    void rebuild();
    void styleScrollBar();

    QPointer<BatteryHistoryStore> history_;
    ViewEnvironment environment_;
    BatteryHistoryDateFormat formatDate_;
    BatteryHistoryContent content_;
    bool built_ = false;
    QScrollArea* scroll_;
    QWidget* column_ = nullptr;
    QTimer refreshLater_;
};

} // namespace kestrevane
