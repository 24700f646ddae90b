// Raw values and lookups of the menu-bar and panel choices kept in the preferences.
#include "core/CoreTexts.h"
#include "core/JsonValues.h"
#include "core/MenuBarChartStyle.h"
#include "core/MenuBarDisplayMode.h"
#include "core/MenuBarReadout.h"
#include "core/NetworkLabelStyle.h"
#include "core/PanelLayout.h"

#include <algorithm>

namespace kestrevane {

// The switch has no default, so a compiler that checks enum switches can point out a layout
// without a text; the return after it serves only values outside the enum.
QString rawValue(PanelLayout layout) {
    switch (layout) {
    case PanelLayout::classic: return QStringLiteral("classic");
    case PanelLayout::tiles: return QStringLiteral("tiles");
    case PanelLayout::hero: return QStringLiteral("hero");
    }
    return QStringLiteral("classic");
}

// Runs rawValue over allPanelLayouts until one text matches, so a layout missing from that array
// would never be found. Unknown text gives nothing, which leaves the fallback to the caller.
std::optional<PanelLayout> panelLayoutFromRaw(QStringView raw) {
    return json::caseNamed(allPanelLayouts, raw, [](PanelLayout v) { return rawValue(v); });
}

// menuBarDisplayModeFromRaw accepts exactly these texts, so renaming one makes a preference saved
// under the old name unreadable.
QString rawValue(MenuBarDisplayMode mode) {
    switch (mode) {
    case MenuBarDisplayMode::numbers: return QStringLiteral("numbers");
    case MenuBarDisplayMode::numbersAndChart: return QStringLiteral("numbersAndChart");
    case MenuBarDisplayMode::chart: return QStringLiteral("chart");
    }
    return QStringLiteral("numbersAndChart");
}

std::optional<MenuBarDisplayMode> menuBarDisplayModeFromRaw(QStringView raw) {
    return json::caseNamed(allMenuBarDisplayModes, raw, [](MenuBarDisplayMode v) { return rawValue(v); });
}

MenuBarDisplayMode defaultDisplayMode(ModuleID module) {
    return module == ModuleID::net || module == ModuleID::diskIO ? MenuBarDisplayMode::numbers
                                                                 : MenuBarDisplayMode::numbersAndChart;
}

QString rawValue(MenuBarChartStyle style) {
    switch (style) {
    case MenuBarChartStyle::line: return QStringLiteral("line");
    case MenuBarChartStyle::bars: return QStringLiteral("bars");
    case MenuBarChartStyle::cores: return QStringLiteral("cores");
    }
    return QStringLiteral("line");
}

// Knows nothing of modules: "cores" is read whatever module it was kept for, and
// moduleOffersChartStyle has to be asked separately.
std::optional<MenuBarChartStyle> menuBarChartStyleFromRaw(QStringView raw) {
    return json::caseNamed(allMenuBarChartStyles, raw, [](MenuBarChartStyle v) { return rawValue(v); });
}

// The modules are listed by hand, so a new one gets no choice of style until it is added here.
bool offersChartStyles(ModuleID module) {
    switch (module) {
    case ModuleID::cpu:
    case ModuleID::gpu:
    case ModuleID::mem:
    case ModuleID::net:
    case ModuleID::sen:
    case ModuleID::cc:
    case ModuleID::cx:
    case ModuleID::fan:
    case ModuleID::gpuTemp:
    case ModuleID::power:
    case ModuleID::diskIO: return true;
    default: return false;
    }
}

// Does not consult offersChartStyles: line and bars pass even for dsk, which gets no choice in the
// editor. Only cores is tied to one module.
bool moduleOffersChartStyle(ModuleID module, MenuBarChartStyle style) {
    return style != MenuBarChartStyle::cores || module == ModuleID::cpu;
}

// Whatever is not letters counts as arrows, here and in upLabel and downLabel, so a third style
// would pass for arrows until all three are changed.
QString rawValue(NetworkLabelStyle style) {
    return style == NetworkLabelStyle::letters ? QStringLiteral("letters") : QStringLiteral("arrows");
}

std::optional<NetworkLabelStyle> networkLabelStyleFromRaw(QStringView raw) {
    return json::caseNamed(allNetworkLabelStyles, raw, [](NetworkLabelStyle v) { return rawValue(v); });
}

// The constant is decoded as UTF-8, which keeps a character outside ASCII whole.
QString upLabel(NetworkLabelStyle style) {
    return QString::fromUtf8(style == NetworkLabelStyle::letters ? coretexts::upLetter : coretexts::upArrow);
}

QString downLabel(NetworkLabelStyle style) {
    return QString::fromUtf8(style == NetworkLabelStyle::letters ? coretexts::downLetter : coretexts::downArrow);
}

QString rawValue(MenuBarReadout readout) {
    switch (readout) {
    case MenuBarReadout::standard: return QStringLiteral("standard");
    case MenuBarReadout::memoryUsed: return QStringLiteral("memoryUsed");
    case MenuBarReadout::diskFree: return QStringLiteral("diskFree");
    case MenuBarReadout::cpuHottest: return QStringLiteral("cpuHottest");
    case MenuBarReadout::batteryChargeWatts: return QStringLiteral("batteryChargeWatts");
    case MenuBarReadout::batteryWatts: return QStringLiteral("batteryWatts");
    case MenuBarReadout::batteryTime: return QStringLiteral("batteryTime");
    }
    return QStringLiteral("standard");
}

std::optional<MenuBarReadout> menuBarReadoutFromRaw(QStringView raw) {
    return json::caseNamed(allMenuBarReadouts, raw, [](MenuBarReadout v) { return rawValue(v); });
}

// moduleOffersReadout answers from these lists too, so a readout added here is both offered and
// accepted.
std::vector<MenuBarReadout> offeredReadouts(ModuleID module) {
    switch (module) {
    case ModuleID::mem: return {MenuBarReadout::standard, MenuBarReadout::memoryUsed};
    case ModuleID::dsk: return {MenuBarReadout::standard, MenuBarReadout::diskFree};
    case ModuleID::sen: return {MenuBarReadout::standard, MenuBarReadout::cpuHottest};
    case ModuleID::bat:
        return {MenuBarReadout::standard, MenuBarReadout::batteryChargeWatts, MenuBarReadout::batteryWatts,
                MenuBarReadout::batteryTime};
    default: return {MenuBarReadout::standard};
    }
}

// Builds the module's list afresh and searches it: diskFree is found for dsk but not for mem, and
// standard is found for every module.
bool moduleOffersReadout(ModuleID module, MenuBarReadout readout) {
    auto offered = offeredReadouts(module);
    return std::find(offered.begin(), offered.end(), readout) != offered.end();
}

// Only standard takes its title from the module, because it stands for a different figure in each.
// The pair is not checked against offeredReadouts: diskFree asked for with mem still gets the
// free-space title.
QString readoutTitle(MenuBarReadout readout, ModuleID module) {
    // Set at the start so that a readout outside the enum, which no case catches, still has a
    // title to convert.
    const char* title = coretexts::readoutStandard;
    switch (readout) {
    case MenuBarReadout::standard:
        switch (module) {
        case ModuleID::mem: title = coretexts::readoutPressure; break;
        case ModuleID::dsk: title = coretexts::readoutUsed; break;
        case ModuleID::sen: title = coretexts::readoutAverage; break;
        case ModuleID::bat: title = coretexts::readoutCharge; break;
        default: title = coretexts::readoutStandard; break;
        }
        break;
    case MenuBarReadout::memoryUsed: title = coretexts::readoutMemoryUsed; break;
    case MenuBarReadout::diskFree: title = coretexts::readoutFreeSpace; break;
    case MenuBarReadout::cpuHottest: title = coretexts::readoutHottest; break;
    case MenuBarReadout::batteryChargeWatts: title = coretexts::readoutChargeAndWatts; break;
    case MenuBarReadout::batteryWatts: title = coretexts::readoutWatts; break;
    case MenuBarReadout::batteryTime: title = coretexts::readoutTimeLeft; break;
    }
    return QString::fromUtf8(title);
}

} // namespace kestrevane
