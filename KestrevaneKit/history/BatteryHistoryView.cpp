/*
 * Draws the battery history as a column of cards and replaces that column as a whole whenever its
 * content or environment changes. A change in the store starts a zero-length timer, which leads to
 * refresh; this works out the content anew and calls rebuild only if it differs from what is
 * shown. The column is in no layout, so the view itself sets its geometry, on each resize and
 * after each rebuild, from the height the column needs at the current width.
 */
#include "history/BatteryHistoryView.h"

#include "history/BatteryHistoryStore.h"
#include "history/BatteryHistoryTexts.h"
#include "theme/HeightForWidthColumn.h"
#include "theme/Sparkline.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QProgressBar>
#include <QVBoxLayout>

#include <algorithm>
#include <utility>

namespace kestrevane {

namespace bt = batteryhistorytexts;

namespace {

// A rounded rectangle filled with the theme's tile colour behind its children.
class TileBackground : public QWidget {
public:
    TileBackground(QColor fill, double radius, QWidget* parent) : QWidget(parent), fill_(fill), radius_(radius) {}

protected:
    // The path is filled without a pen, so the tile has no outline, and antialiasing keeps its
    // corners smooth.
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        QPainterPath path;
        path.addRoundedRect(QRectF(rect()), radius_, radius_);
        painter.fillPath(path, fill_);
    }

private:
    QColor fill_;
    double radius_;
};

// With wrap off the label never grows beyond its one-line hint, which lets spreadRow push two of
// them to opposite edges.
QLabel* text(const QString& value, const QFont& font, const QColor& color, QWidget* parent, bool wrap = true) {
    auto* label = new QLabel(value, parent);
    label->setFont(font);
    QPalette palette = label->palette();
    palette.setColor(QPalette::WindowText, color);
    label->setPalette(palette);
    label->setWordWrap(wrap);
    // Keeps Qt from guessing rich text: a message can contain a file name, and characters such as
    // < must appear as they are.
    label->setTextFormat(Qt::PlainText);
    label->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    // A wrapping text takes the lines it needs at its width: the policy keeps the height-for-width
    // that setWordWrap gave it (without it the layout takes the text's guessed two-line size hint).
    QSizePolicy policy(wrap ? QSizePolicy::Preferred : QSizePolicy::Maximum, QSizePolicy::Minimum);
    policy.setHeightForWidth(wrap);
    label->setSizePolicy(policy);
    return label;
}

// One line with a text at the leading edge and one at the trailing edge.
QHBoxLayout* spreadRow(QLabel* leading, QLabel* trailing) {
    auto* row = new QHBoxLayout;
    row->setContentsMargins(0, 0, 0, 0);
    row->addWidget(leading, 0, Qt::AlignVCenter);
    row->addStretch(1);
    row->addWidget(trailing, 0, Qt::AlignVCenter);
    return row;
}

} // namespace

// The store has to be usable already, because the first column is built from it before the
// constructor returns.
BatteryHistoryView::BatteryHistoryView(BatteryHistoryStore& history, const ViewEnvironment& environment,
                                       BatteryHistoryDateFormat formatDate, QWidget* parent)
    : QWidget(parent), history_(&history), environment_(environment), formatDate_(std::move(formatDate)) {
    setAccessibleName(QStringLiteral("Battery history"));
    // No layout of its own: the column is placed at its whole height (see resizeEvent).
    refreshLater_.setSingleShot(true);
    // Fires once control is back in the event loop. A tick that closes a period and takes a health
    // point emits changed three times, for tracker, sessions and health, yet leads to one refresh.
    refreshLater_.setInterval(0);
    connect(&refreshLater_, &QTimer::timeout, this, &BatteryHistoryView::refresh);
    connect(&history, &BatteryHistorySink::changed, this, [this] {
        if (!refreshLater_.isActive()) {
            refreshLater_.start();
        }
    });
    refresh();
}

// Colours and fonts are fixed in the labels when they are made, so a new environment needs a
// rebuild even though the content is the same.
void BatteryHistoryView::setEnvironment(const ViewEnvironment& environment) {
    if (environment == environment_) {
        return;
    }
    environment_ = environment;
    rebuild();
}

void BatteryHistoryView::refresh() {
    // A direct call already covers the pending one, so the timer needn't fire again.
    refreshLater_.stop();
    if (!history_) {
        return;
    }
    BatteryHistoryContent next =
        makeBatteryHistoryContent(history_->sessions(), history_->health(), history_->tracker(),
                                  history_->isLoading(), history_->storageMessage(), formatDate_);
    // built_ lets the first pass through even if the content equals a default-constructed one.
    if (built_ && next == content_) {
        return;
    }
    content_ = std::move(next);
    rebuild();
}

// The height depends on the width: the view's current one, or 290 before it has any. The 240 is
// only the width hint while there is no column.
QSize BatteryHistoryView::sizeHint() const {
    const int width = column_ != nullptr ? column_->sizeHint().width() : 240;
    return {width, columnHeight(this->width() > 0 ? this->width() : 290)};
}

// The column gets its full height even if the view is shorter; the excess is clipped by the view
// instead of squeezing the cards.
void BatteryHistoryView::resizeEvent(QResizeEvent*) {
    if (column_ != nullptr) {
        column_->setGeometry(0, 0, width(), columnHeight(width()));
    }
}

// Reads column_, so rebuild has to assign the new column before asking for its height.
int BatteryHistoryView::columnHeight(int width) const {
    if (column_ == nullptr) {
        return 0;
    }
    return column_->hasHeightForWidth() ? column_->heightForWidth(width) : column_->sizeHint().height();
}

// Builds everything under a new, still hidden column and swaps it in at the end. Labels are never
// updated in place, so no pointer to one may be kept across a call.
void BatteryHistoryView::rebuild() {
    built_ = true;
    const Theme& theme = environment_.theme;
    const Fonts& fonts = environment_.fonts;
    const QFont body = fonts.label(11);
    const QFont title = fonts.label(11, QFont::DemiBold);

    auto* column = new QWidget(this);
    column->setAutoFillBackground(false);
    auto* layout = new HeightForWidthColumn(column);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(10);

    if (content_.loading) {
        auto* row = new QHBoxLayout;
        row->setSpacing(6);
        auto* bar = new QProgressBar(column);
        // An empty range turns the bar into a busy indicator, as the length of the load isn't
        // known.
        bar->setRange(0, 0);
        bar->setTextVisible(false);
        bar->setFixedSize(48, 6);
        bar->setAccessibleName(QString::fromUtf8(bt::loading));
        row->addWidget(bar, 0, Qt::AlignVCenter);
        row->addWidget(text(QString::fromUtf8(bt::loading), body, theme.sub, column, false), 0, Qt::AlignVCenter);
        row->addStretch(1);
        layout->addLayout(row);
    }
    if (content_.message) {
        layout->addWidget(text(*content_.message, body, theme.warn, column));
    }

    // Adds a titled tile to the column and returns it with its inner layout: the tile serves as
    // parent for the labels, the layout takes them in order from top to bottom.
    const auto card = [&](const char* name) {
        auto* tile = new TileBackground(theme.tile, 10, column);
        tile->setAccessibleName(QString::fromUtf8(name));
        auto* inside = new QVBoxLayout(tile);
        inside->setContentsMargins(10, 10, 10, 10);
        inside->setSpacing(6);
        inside->addWidget(text(QString::fromUtf8(name), title, theme.text, tile));
        layout->addWidget(tile);
        return std::pair{tile, inside};
    };

    {
        auto [tile, inside] = card(bt::currentTitle);
        // Without a period being recorded the card stays and shows only the detail text.
        if (content_.currentHeadline) {
            inside->addWidget(text(*content_.currentHeadline, fonts.label(20, QFont::DemiBold), theme.text, tile));
        }
        inside->addWidget(text(content_.currentDetail, body, theme.sub, tile));
    }
    if (content_.showsComparable()) {
        auto [tile, inside] = card(bt::comparableTitle);
        inside->addWidget(text(content_.comparableHeadline, fonts.label(20, QFont::DemiBold), theme.text, tile));
        inside->addWidget(text(content_.comparableDetail, body, theme.sub, tile));
    }
    {
        auto [tile, inside] = card(bt::recentTitle);
        if (content_.recent.empty()) {
            inside->addWidget(text(content_.recentEmpty, body, theme.sub, tile));
        }
        for (const BatteryHistoryRow& entry : content_.recent) {
            // Each period takes two lines, such as "80% → 64%" at the right of the first and
            // "12.5%/h" at the right of the second. The tighter spacing of 4 holds the pair
            // together.
            auto* rows = new QVBoxLayout;
            rows->setContentsMargins(0, 5, 0, 5);
            rows->setSpacing(4);
            rows->addLayout(spreadRow(text(entry.when, body, theme.text, tile, false),
                                      text(entry.charges, body, theme.text, tile, false)));
            rows->addLayout(spreadRow(text(entry.observed, body, theme.sub, tile, false),
                                      text(entry.rate, body, theme.sub, tile, false)));
            inside->addLayout(rows);
        }
    }
    {
        auto [tile, inside] = card(bt::healthTitle);
        if (content_.healthHeadline) {
            inside->addWidget(text(*content_.healthHeadline, fonts.label(17, QFont::DemiBold), theme.text, tile));
        }
        // A line needs two points. With one or none the chart and its day labels are left out, and
        // the detail text below explains.
        if (content_.showsHealthChart()) {
            auto* backing = new TileBackground(theme.tile, 8, tile);
            backing->setFixedHeight(70);
            auto* chartLayout = new QVBoxLayout(backing);
            chartLayout->setContentsMargins(6, 6, 6, 3);
            auto* chart = new Sparkline(backing);
            chart->setAccessibleName(QStringLiteral("Battery health trend"));
            SparklineSpec spark;
            spark.samples = content_.healthValues;
            spark.scale.maxV = content_.chartMax;
            // The bottom follows the data so that small changes stay visible: a lowest value of 87
            // gives 82, then 80, instead of a scale from 0.
            spark.scale.minV = content_.chartMin;
            spark.stroke = theme.accent;
            spark.lineWidth = 1.6;
            spark.fillOpacity = 0.16;
            spark.showFill = true;
            spark.gridLines = 1;
            spark.gridColor = theme.hair;
            spark.showsEndDot = true;
            chart->setSpec(spark);
            chartLayout->addWidget(chart);
            inside->addWidget(backing);
            // Oldest at the left and newest at the right, under the ends of the line.
            inside->addLayout(spreadRow(text(content_.oldestDay, body, theme.sub, tile, false),
                                        text(content_.newestDay, body, theme.sub, tile, false)));
        }
        inside->addWidget(text(content_.healthDetail, body, theme.sub, tile));
    }
    layout->addWidget(text(QString::fromUtf8(bt::footer), body, theme.sub, column));
    // Takes up spare height, so the cards stay at the top at their own size.
    layout->addStretch(1);

    // The new column takes the old one's place at once, at its whole height.
    delete column_;
    column_ = column;
    column->setGeometry(0, 0, width(), columnHeight(width()));
    // Qt doesn't show a child by itself when it is added to a parent already on screen.
    column->setVisible(true);
    // The height may have changed with the content, and a surrounding layout asks for sizeHint
    // again only when told.
    updateGeometry();
}

} // namespace kestrevane
