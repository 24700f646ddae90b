/*
 * Holds the palette's fixed grouping, built once on the first call and returned by reference, so
 * callers share one list; the order of groups and modules here is the order they get.
 */
#include "editor/PaletteGroups.h"

#include "editor/EditorTexts.h"

namespace kestrevane {

const std::vector<PaletteGroup>& paletteGroups() {
    using M = ModuleID;
    static const std::vector<PaletteGroup> groups{
        {QString::fromUtf8(editortexts::groupSystem), {M::cpu, M::gpu, M::mem, M::dsk, M::diskIO, M::net}},
        {QString::fromUtf8(editortexts::groupSensors), {M::sen, M::gpuTemp, M::fan, M::bat, M::power}},
        {QString::fromUtf8(editortexts::groupAI), {M::cc, M::cx}},
        {QString::fromUtf8(editortexts::groupOverview), {M::dash, M::mus, M::clk}},
    };
    return groups;
}

} // namespace kestrevane
