#pragma once
// The battery history shown inline under the battery panel's disclosure: one column of cards (the
// period being recorded with its runtime estimate, comparable periods, recent periods, the health
// and cycle trend) under a loading line and the store's storage message, above a fixed footer. The
// view asks for the column's whole height at its width and has no scroll area of its own: the
// panel's scroll area scrolls it with the rest of the panel. Given less (while its host animates
// it open), it shows the column's top, never a squeezed column. It reads the store and redraws when
// the store changes; it never writes to it.
#include "history/BatteryHistoryContent.h"
#include "theme/ViewEnvironment.h"

#include <QPointer>
#include <QTimer>
#include <QWidget>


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
    // The column of cards (rebuilt whenever the content changes).
    QWidget* column() const { return column_; }

    QSize sizeHint() const override;
    // The whole column's height at `width`.
    int columnHeight(int width) const;
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override { return columnHeight(width); }
    QSize minimumSizeHint() const override { return {0, 0}; }

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void rebuild();

    QPointer<BatteryHistoryStore> history_;
    ViewEnvironment environment_;
    BatteryHistoryDateFormat formatDate_;
    BatteryHistoryContent content_;
    bool built_ = false;
    QWidget* column_ = nullptr;
    QTimer refreshLater_;
};

} // namespace kestrevane
