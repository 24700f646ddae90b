/*
 * Keeps one detail row per entry under a fixed header and reuses the row widgets by position when
 * the entries change. The list stays hidden until setRows brings at least one entry.
 */
#include "panels/BatteryDevicesList.h"

#include "panels/DetailRow.h"
#include "panels/PowerTexts.h"
#include "theme/SectionHeader.h"

#include <QVBoxLayout>

namespace kestrevane {

BatteryDevicesList::BatteryDevicesList(const ViewEnvironment& environment, QWidget* parent)
    : QWidget(parent), environment_(environment), column_(new QVBoxLayout(this)) {
    column_->setContentsMargins(0, 0, 0, 0);
    column_->setSpacing(0);
    auto* holder = new QWidget(this);
    auto* pad = new QVBoxLayout(holder);
    pad->setContentsMargins(0, 0, 0, 2);
    pad->addWidget(new SectionHeader(QString::fromUtf8(powertexts::devicesHeader), 0, environment_, holder));
    column_->addWidget(holder);
    setVisible(false);
}

void BatteryDevicesList::setRows(const std::vector<RowSpec>& rows) {
    // Surplus rows go from the end, so pointers to them taken from rows() are no longer valid.
    // Going from three entries to one deletes two widgets and refills the first.
    while (rows_.size() > rows.size()) {
        delete rows_.back();
        rows_.pop_back();
    }
    for (std::size_t i = 0; i < rows.size(); ++i) {
        const RowSpec& row = rows[i];
        if (i < rows_.size()) {
            // Matched by index, not by label: the same widget may show another device after an
            // update.
            rows_[i]->setContent(row.label, row.value, row.pct, row.color);
        } else {
            auto* detail = new DetailRow(row.label, row.value, row.pct, row.color, false, environment_, this);
            column_->addWidget(detail);
            rows_.push_back(detail);
        }
    }
    setVisible(!rows.empty());
    updateGeometry();
}

} // namespace kestrevane
