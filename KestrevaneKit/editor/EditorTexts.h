/*
 * Keeps the editor's wording in one place as constant C strings in UTF-8, which callers turn into
 * `QString` with `fromUtf8`. Some are whole sentences; others are prefixes and suffixes that get
 * an item's name or a number between or beside them, so their leading and trailing spaces are part
 * of the text. Being `inline constexpr`, they can be included from several sources without
 * clashing.
 */
#pragma once
// User-visible texts of the menu-bar editor: the editor's stage, controls, palette and item
// options, and the notice shown when the strip does not fit on the screen.
#include <QString>

namespace kestrevane::editortexts {

// The apostrophe is typed directly, not as an escape, so this header has to be saved and compiled
// as UTF-8.
inline constexpr const char* noticeTitle = "Kestrevane doesn’t fit on your screen";
// The sentence names a settings page and a switch by their labels. "Compact charts" repeats
// `compactCharts` below, so renaming one means changing the other. The pieces are joined by the
// compiler, and the space at the end of the first keeps the words apart.
inline constexpr const char* noticeExplanation =
    "The Kestrevane strip is wider than your screen, so part of it is cut off. To make room, in "
    "Settings ▸ Menu Bar show fewer Kestrevane items or turn on Compact charts.";
inline constexpr const char* noticeReopenHint =
    "While the strip is cut off, start Kestrevane again from your applications menu to reach Settings.";
inline constexpr const char* noticeNotNow = "Not Now";
inline constexpr const char* noticeOpenSettings = "Menu Bar Settings";

// --- the editor
inline constexpr const char* editorTitle = "Menu Bar";
inline constexpr const char* hintDragIn = "Drag items into the menu bar";
inline constexpr const char* hintReorder = "Drag along it to reorder";
inline constexpr const char* hintDragOff = "Drag off to remove";
inline constexpr const char* hintClick = "Click one to change its look";
inline constexpr const char* stageName = "Menu bar";
inline constexpr const char* stageEmpty = "Your menu bar is empty. Drag items up from below.";
inline constexpr const char* stageIdle = "Drag more items up from below, or click one above";
inline constexpr const char* stageReleaseToPlace = "Release to place it here";
// Both halves follow from `finishDrag()`: an item dragged from the bar is removed when there is no
// drop slot, and placed when there is one.
inline constexpr const char* stageReleaseToRemove = "Release to remove it, or drop it back in the bar";
inline constexpr const char* stageDropAbove = "Drop it in the menu bar above";
inline constexpr const char* ghostReleaseToRemove = "Release to remove";
// Begins with a colon so that an item's name can stand directly before it.
inline constexpr const char* itemTooltipSuffix = ": click to change its look, drag to move, drag off to remove";
inline constexpr const char* itemHint = "Shows this item's options";
inline constexpr const char* changeLook = "Change Look\u2026";
inline constexpr const char* removeFromMenuBar = "Remove from Menu Bar";
// This text, `moveRight` and `removeAction` double as keys: the accessible item offers them as
// action names and recognises the request by comparing the same strings. They must stay different
// from each other, or the first match would take the other's action.
inline constexpr const char* moveLeft = "Move left";
inline constexpr const char* moveRight = "Move right";
inline constexpr const char* removeAction = "Remove from menu bar";

// --- space row and options row
inline constexpr const char* fitsComfortably = "Fits comfortably on most displays.";
inline constexpr const char* mayBeCrowded = "May be crowded on a small display.";
inline constexpr const char* hiddenByDesktop = "It doesn\u2019t fit on your screen: part of it is cut off. Take something out.";
inline constexpr const char* more = "More";
inline constexpr const char* presetsSection = "Presets";
inline constexpr const char* everyChartSection = "Every chart";
// Ends in a space so that a style can follow, as in "Show every chart as Bars".
inline constexpr const char* showEveryChartAs = "Show every chart as ";
inline constexpr const char* chartGraph = "Graph";
inline constexpr const char* chartBars = "Bars";
inline constexpr const char* resetMenuBar = "Reset Menu Bar";
inline constexpr const char* spacing = "Spacing";
inline constexpr const char* lessSpace = "Less space between items";
inline constexpr const char* moreSpace = "More space between items";
inline constexpr const char* spaceSlider = "Space between menu bar items";
// Starts with a space so that a number goes right before it: 8 gives "8 pixels".
inline constexpr const char* points = " pixels";
// A width on the desktop ("≈ 782 px", a clock layout's "96 px").
inline constexpr const char* estimatePrefix = "\u2248 ";
inline constexpr const char* pixelSuffix = " px";
inline constexpr const char* standard = "Standard";
inline constexpr const char* standardTooltip = "Go back to the standard spacing";
inline constexpr const char* compactCharts = "Compact charts";
inline constexpr const char* compactTooltip = "Shorter charts, to fit more in the bar";

// --- palette
inline constexpr const char* groupSystem = "System";
inline constexpr const char* groupSensors = "Sensors and power";
inline constexpr const char* groupAI = "AI tools";
inline constexpr const char* groupOverview = "Overview, media and time";
// Follows an item's name and finishes the sentence: "CPU is in the menu bar. Drag it to move it…".
inline constexpr const char* tileInBarSuffix = " is in the menu bar. Drag it to move it, or click to change its look.";
// The name goes between prefix and suffix, each bringing its own space: "Drag " + "CPU" + " into
// the menu bar".
inline constexpr const char* tileDragPrefix = "Drag ";
inline constexpr const char* tileDragSuffix = " into the menu bar";
inline constexpr const char* added = "Added";
inline constexpr const char* add = "Add";
inline constexpr const char* addedTooltip = "In the menu bar. Click to take it out.";
inline constexpr const char* addTooltip = "Add to the end of the menu bar";
// Pairs with `removeSuffix` as `addPrefix` does with `addSuffix`: "Remove CPU from the menu bar",
// "Add CPU to the menu bar".
inline constexpr const char* removePrefix = "Remove ";
inline constexpr const char* removeSuffix = " from the menu bar";
inline constexpr const char* addPrefix = "Add ";
inline constexpr const char* addSuffix = " to the menu bar";

// --- item options
inline constexpr const char* remove = "Remove";
inline constexpr const char* close = "Close";
inline constexpr const char* closeOptions = "Close options";
inline constexpr const char* shows = "Shows";
inline constexpr const char* labels = "Labels";
// Down comes before up, the same order as in `labelsLetters`, so the two choices read alike.
inline constexpr const char* labelsArrows = "\u2193 / \u2191";
inline constexpr const char* labelsLetters = "D / U";
inline constexpr const char* seconds = "Seconds";
inline constexpr const char* ampm = "AM/PM";
inline constexpr const char* noteDashboard =
    "Opens the Dashboard. It also opens from any app with the shortcut in Settings \u25b8 General.";
// Names another item, Disk Activity, in plain words; nothing ties the sentence to that item's
// title, so a new title has to be carried over by hand. The same goes for the items named in
// `noteSensors`.
inline constexpr const char* noteDisk =
    "Disk shows how full the startup disk is. Add Disk Activity for read and write speed.";
inline constexpr const char* noteSensors =
    "Sensors shows the CPU temperature. GPU Temperature and Fan Speed are separate items.";
inline constexpr const char* noteBattery =
    "The drain chart shows only while the computer is on battery, with the time left. On power it shows the "
    "charge with a bolt or plug.";
inline constexpr const char* noteNowPlaying = "Shows what is playing and opens the playback controls.";

}  // namespace kestrevane::editortexts
