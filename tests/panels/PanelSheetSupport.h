#pragma once
// Rendering a module's panel offscreen as the panel window shows it (host in its viewport, on the
// chrome's background) and laying shots out as a contact sheet in panels-sheets/ of the build tree.
#include "theme/RenderSupport.h"

#include "core/AppState.h"
#include "core/MetricStore.h"
#include "panels/MetricPanel.h"
#include "panels/MetricSpec.h"
#include "panels/PanelHost.h"
#include "panels/PanelViewport.h"
#include "theme/Chrome.h"

#include <QCoreApplication>
#include <QDir>
#include <QPainter>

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
