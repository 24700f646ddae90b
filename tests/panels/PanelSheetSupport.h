#pragma once
// Rendering a module's panel offscreen as the panel window shows it (host in its viewport, on the
// chrome's background) and laying shots out as a contact sheet in panels-sheets/ of the build tree.
#include "theme/RenderSupport.h"

#include "core/AppState.h"
#include "core/MetricStore.h"
#include "panels/DetailRow.h"
#include "panels/MetricPanel.h"
#include "panels/MetricPanelParts.h"
#include "panels/MetricSpec.h"
#include "panels/PanelHost.h"
#include "panels/PanelViewport.h"
#include "theme/Chrome.h"

#include <QCoreApplication>
#include <QDir>
#include <QFontMetricsF>
#include <QPainter>
#include <QScrollArea>
#include <gtest/gtest.h>

#include <cmath>

#include <memory>
#include <vector>

namespace panelsheets {

inline constexpr int panelWidth = 324;
inline constexpr int gap = 16;

// Every text a MetricSpec shows.
inline std::vector<QString> specTexts(const kestrevane::MetricSpec& spec) {
    std::vector<QString> texts{spec.big, spec.unit, spec.sub, spec.status, spec.footnote};
    for (const kestrevane::RowSpec& row : spec.rows) {
        texts.push_back(row.label);
        texts.push_back(row.value);
    }
    for (const kestrevane::TileSpec& tile : spec.tiles) {
        texts.push_back(tile.label);
        texts.push_back(tile.value);
        texts.push_back(tile.sub);
    }
    return texts;
}

inline QString sheetFolder() {
    QDir dir(QCoreApplication::applicationDirPath());
    dir.mkpath(QStringLiteral("panels-sheets"));
    return dir.filePath(QStringLiteral("panels-sheets"));
}

inline kestrevane::ViewEnvironment environmentFor(const kestrevane::AppState& state) {
    kestrevane::ViewEnvironment env;
    env.theme = state.theme();
    env.fonts = kestrevane::Fonts{state.skin()};
    return env;
}

struct Shot {
    QImage image;
    std::unique_ptr<kestrevane::PanelViewport> viewport;
    kestrevane::PanelHost* host = nullptr;
    kestrevane::MetricPanel* panel() const { return static_cast<kestrevane::MetricPanel*>(host->moduleView()); }
};

// The module's panel in `layout` with the state's current look, at its laid-out height.
inline Shot renderModule(kestrevane::ModuleID module, kestrevane::MetricStore& store, kestrevane::AppState& state,
                         kestrevane::PanelLayout layout) {
    using namespace kestrevane;
    state.modifyPrefs([layout](Prefs& prefs) { prefs.panelLayout = layout; });
    state.setActive(module);
    const ViewEnvironment env = environmentFor(state);
    Shot shot;
    shot.host = new PanelHost(module, store, state, env, PanelCallbacks{});
    shot.viewport = std::make_unique<PanelViewport>(shot.host, env, true, ViewportCallbacks{});
    const int height = shot.host->heightForWidth(panelWidth) + 26;
    shot.image = themetest::render(*shot.viewport, QSize(panelWidth, height), chromeBackground(env.theme));
    return shot;
}

// Whether any pixel of the columns [left, right) and rows [top, bottom) carries ink.
inline bool inkIn(const QImage& image, double left, double right, double top, double bottom) {
    for (int x = static_cast<int>(std::ceil(left)); x < static_cast<int>(std::floor(right)); ++x) {
        for (int y = static_cast<int>(std::ceil(top)); y < static_cast<int>(std::floor(bottom)); ++y) {
            if (x >= 0 && y >= 0 && x < image.width() && y < image.height() && image.pixelColor(x, y).alpha() > 40) {
                return true;
            }
        }
    }
    return false;
}

// Every row of the panel lies inside its window and draws its label, meter and value each in its
// own column: the gaps between them stay empty (a value wider than its column or a label that was
// not cut short runs into them) and the value's ink is inside the value column.
inline void expectRowsDrawnInTheirColumns(const kestrevane::MetricPanel& panel) {
    using namespace kestrevane;
    if (!panel.rowList()) {
        return;
    }
    for (DetailRow* row : panel.rowList()->rows()) {
        SCOPED_TRACE(row->label().toStdString() + " | " + row->value().toStdString());
        const QPoint topLeft = row->mapTo(row->window(), QPoint(0, 0));
        EXPECT_GE(topLeft.x(), 0);
        EXPECT_LE(topLeft.x() + row->width(), row->window()->width());
        const QImage image = themetest::render(*row, row->size());
        const QRectF label = row->labelRect();
        const QRectF value = row->valueRect();
        const double top = value.top();
        const double bottom = value.bottom();
        EXPECT_GT(label.width(), 0);
        if (row->hasMeter()) {
            const QRectF meter = row->meterRect();
            EXPECT_FALSE(inkIn(image, label.right() + 1, meter.left() - 1, top, bottom)) << "label runs into the meter";
            EXPECT_FALSE(inkIn(image, meter.right() + 1, value.left() - 1, top, bottom)) << "value runs into the meter";
        } else {
            EXPECT_FALSE(inkIn(image, label.right() + 1, value.left() - 1, top, bottom)) << "label meets the value";
        }
        if (!row->value().isEmpty()) {
            EXPECT_TRUE(inkIn(image, value.left(), value.right(), top, bottom)) << "value not drawn in its column";
            // The column holds the whole text: nothing of it is cut off.
            EXPECT_LE(QFontMetricsF(row->valueFont()).horizontalAdvance(row->value()), value.width() + 0.5);
        }
    }
}

// The panel shows all of its content at the height it asked for: no scroll bar, the panel inside
// its card, every visible part inside its parent and none squeezed below the height it needs at
// its width.
inline void expectNothingCutOff(const Shot& shot) {
    const QScrollArea* scroll = shot.viewport->scrollArea();
    EXPECT_EQ(scroll->verticalScrollBarPolicy(), Qt::ScrollBarAlwaysOff);
    const QWidget* area = scroll->viewport();
    kestrevane::MetricPanel* panel = shot.panel();
    EXPECT_LE(panel->mapTo(area, QPoint(0, panel->height())).y(), area->height());
    std::vector<const QWidget*> parts{panel};
    for (const QWidget* part : panel->findChildren<QWidget*>()) {
        if (part->isVisibleTo(panel)) {
            parts.push_back(part);
        }
    }
    for (const QWidget* part : parts) {
        std::string trace = part->metaObject()->className();
        trace.append(" ").append(part->accessibleName().toStdString());
        SCOPED_TRACE(trace);
        EXPECT_GE(part->y(), 0);
        EXPECT_LE(part->y() + part->height(), part->parentWidget()->height());
        if (part->hasHeightForWidth()) {
            EXPECT_GE(part->height(), part->heightForWidth(part->width()) - 1);
        } else if (part->sizePolicy().verticalPolicy() == QSizePolicy::Fixed) {
            EXPECT_GE(part->height(), part->sizeHint().height());
        }
    }
}

// Lines of shots, one under the other, on a backdrop for the appearance; saved under `name`.
inline bool saveSheet(const std::vector<std::vector<const QImage*>>& lines, kestrevane::Appearance appearance,
                      const QString& name) {
    int width = gap;
    int height = gap;
    for (const auto& line : lines) {
        int lineWidth = gap;
        int lineHeight = 0;
        for (const QImage* image : line) {
            lineWidth += image->width() + gap;
            lineHeight = std::max(lineHeight, image->height());
        }
        width = std::max(width, lineWidth);
        height += lineHeight + gap;
    }
    QImage sheet(QSize(width, height), QImage::Format_ARGB32_Premultiplied);
    sheet.fill(appearance == kestrevane::Appearance::light ? QColor(0xc8, 0xcc, 0xd4) : QColor(0x30, 0x34, 0x3c));
    QPainter painter(&sheet);
    int y = gap;
    for (const auto& line : lines) {
        int x = gap;
        int lineHeight = 0;
        for (const QImage* image : line) {
            painter.drawImage(QPoint(x, y), *image);
            x += image->width() + gap;
            lineHeight = std::max(lineHeight, image->height());
        }
        y += lineHeight + gap;
    }
    painter.end();
    return sheet.save(QDir(sheetFolder()).filePath(name));
}

} // namespace panelsheets
