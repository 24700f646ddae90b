/*
 * Holds the panels' wording as plain UTF-8 literals that the panel code converts to QString and
 * joins. Names ending in Prefix, Suffix or Infix carry the spaces and punctuation of their joint,
 * so callers add none; dropping a space here runs words together on screen. Some names are common
 * words, and code that imports the namespace has to qualify them where a local variable has the
 * same name.
 */
#pragma once
// User-visible texts of the CPU, GPU, memory, disk and network panels and of the byte counts
// the panels share.
namespace kestrevane::hardwaretexts {

inline constexpr const char* now = "now";
inline constexpr const char* total = "total";

// Byte counts (decimal units).
inline constexpr const char* zeroBytes = "Zero KB";
// The byte units have no leading space, unlike the suffixes further down, so the space after the
// number has to come from the code that joins them.
inline constexpr const char* byteUnit = "byte";
inline constexpr const char* bytesUnit = "bytes";
inline constexpr const char* kilobytesUnit = "KB";
inline constexpr const char* megabytesUnit = "MB";
inline constexpr const char* gigabytesUnit = "GB";
inline constexpr const char* terabytesUnit = "TB";

// CPU.
inline constexpr const char* allCores = "All cores";
inline constexpr const char* efficiencyCores = "Efficiency cores";
// On this scale a process keeping two cores fully busy reads 200%.
inline constexpr const char* topProcesses = "Top processes · 100% = one core";
inline constexpr const char* idle = "Idle";
inline constexpr const char* usage = "Usage";
inline constexpr const char* load = "Load";
inline constexpr const char* oneMinute = "1 min";
inline constexpr const char* processes = "Processes";
inline constexpr const char* top = "Top";
inline constexpr const char* uptimePrefix = "Uptime ";
inline constexpr const char* processesSuffix = " processes";
inline constexpr const char* threadsSuffix = " threads";
// Starts with a space so that it can directly follow threadsSuffix.
inline constexpr const char* inYourProcesses = " in your processes";
inline constexpr const char* cores = "Cores";
inline constexpr const char* coresPrefix = "Cores · ";
// Together with the next letter this forms a text such as \"8P + 4E\" once a count is put before
// each part.
inline constexpr const char* performanceLetterPlus = "P + ";
inline constexpr const char* efficiencyLetter = "E";
inline constexpr const char* coresSuffix = " cores";
// The singular form, for a count of one.
inline constexpr const char* oneCoreSuffix = " core";
inline constexpr const char* performance = "Performance";
inline constexpr const char* efficiency = "Efficiency";
inline constexpr const char* unknownKind = "Unknown";
inline constexpr const char* corePrefix = "Core ";
inline constexpr const char* percentWord = " percent";

// GPU.
inline constexpr const char* gpuStatus = "GPU";
// A full sentence, shown in the footnote after the renderer's name when GPU memory can be read.
inline constexpr const char* gpuMemoryNote =
    "Memory is what every app has allocated on the GPU, out of its video memory.";
inline constexpr const char* utilisation = "Utilisation";
// The GPU rows use these longer labels; the tiles use the short \"Memory\" and \"Budget\" with a
// caption.
inline constexpr const char* gpuMemoryInUse = "GPU memory in use";
inline constexpr const char* gpuMemoryBudget = "GPU memory budget";
inline constexpr const char* temperature = "Temperature";
inline constexpr const char* power = "Power";
inline constexpr const char* memory = "Memory";
inline constexpr const char* inUse = "in use";
// Captions the memory tile when there is no reading to show.
inline constexpr const char* unavailable = "unavailable";
inline constexpr const char* temp = "Temp";
inline constexpr const char* average = "average";
inline constexpr const char* budget = "Budget";
inline constexpr const char* videoMemory = "video memory";

// Memory.
inline constexpr const char* gbUsed = "GB used";
inline constexpr const char* memoryTotalSuffix = " GB total";
inline constexpr const char* memoryStatus = "Memory";
// The footnote is prefix, level and suffix in one sentence: \"Memory pressure — normal. The chart
// shows…\". The suffix opens with the full stop, so a level must not end with one.
inline constexpr const char* pressureFootnotePrefix = "Memory pressure — ";
inline constexpr const char* pressureFootnoteSuffix =
    ". The chart shows pressure: memory the system does not count as available.";
// The leading space separates this sentence from the full stop that ends the suffix above.
inline constexpr const char* swappingFootnote = " Swapping now: apps are waiting on swap for memory.";
// The levels are lower case because they stand in the middle of the sentence.
inline constexpr const char* levelNormal = "normal";
inline constexpr const char* levelWarning = "warning";
inline constexpr const char* levelCritical = "critical";
inline constexpr const char* topApps = "Top apps · memory footprint";
inline constexpr const char* appMemory = "App memory";
// What the kernel holds and cannot reclaim (slab, stacks, page tables, driver buffers).
inline constexpr const char* wired = "Kernel";
// The zswap pool; the row shows only while the pool holds memory.
inline constexpr const char* compressed = "Compressed (zswap)";
inline constexpr const char* cachedFiles = "Cached files";
inline constexpr const char* swapUsed = "Swap used";
inline constexpr const char* swapActivity = "Swap activity";
inline constexpr const char* paging = "Paging";
// The capitalised form is a label, on the disk panel too; usedWord is the lower-case form.
inline constexpr const char* used = "Used";
// Goes before a size, as in \"of 500 GB\" on the disk panel's Available tile.
inline constexpr const char* ofPrefix = "of ";
inline constexpr const char* usedWord = "used";
inline constexpr const char* pressure = "Pressure";
inline constexpr const char* swap = "Swap";
inline constexpr const char* swappingNow = "swapping now";
inline constexpr const char* noSwap = "no swap";
inline constexpr const char* cached = "Cached";
inline constexpr const char* files = "files";

// Disk.
inline constexpr const char* percentUsed = "% used";
inline constexpr const char* availableSuffix = " available";
// The disk panel has local variables called read and write, and therefore writes
// hardwaretexts::read and hardwaretexts::write for these.
inline constexpr const char* read = "Read";
inline constexpr const char* write = "Write";
inline constexpr const char* available = "Available";
inline constexpr const char* iops = "IOPS";
inline constexpr const char* freeSuffix = " free";
inline constexpr const char* otherVolumes = "Other volumes";
// Without a space, because it stands alone as a tile caption when the capacity is unknown;
// freeSuffix follows a size.
inline constexpr const char* freeWord = "free";
// One of the three verdicts below completes this prefix.
inline constexpr const char* smartPrefix = "S.M.A.R.T. — ";
inline constexpr const char* smartVerified = "Verified";
inline constexpr const char* smartCheck = "Check";
inline constexpr const char* smartUnavailable = "Unavailable";
inline constexpr const char* writtenLifetimeSuffix = " TB written lifetime";
// Starts with its own separator because the disk footnote appends it directly.
inline constexpr const char* physicalDisksNote = " · Activity counts physical disks, not loop devices.";

// Network.
inline constexpr const char* downArrowAfter = " ↓";
inline constexpr const char* upArrowBefore = "↑ ";
inline constexpr const char* downArrowBefore = "↓ ";
inline constexpr const char* sessionUpInfix = " · ↑ ";
inline constexpr const char* networkStatus = "Network";
inline constexpr const char* wifi = "Wi-Fi";
inline constexpr const char* measuredOnPrefix = "Measured on ";
inline constexpr const char* channelPrefix = "channel ";
// Closes the bracket that openParen opens, as in \"channel 36 (80 MHz)\"; use the two together.
inline constexpr const char* megahertzSuffix = " MHz)";
inline constexpr const char* openParen = " (";
inline constexpr const char* rssiPrefix = "RSSI ";
inline constexpr const char* noisePrefix = "noise ";
inline constexpr const char* dbmSuffix = " dBm";
// The ratio is the difference of two dBm levels, hence plain dB: a signal at -55 dBm over noise at
// -95 dBm gives 40 dB.
inline constexpr const char* snrPrefix = "SNR ";
inline constexpr const char* dbSuffix = " dB";
inline constexpr const char* txPrefix = "Tx ";
inline constexpr const char* mbpsSuffix = " Mbps";
inline constexpr const char* download = "Download";
inline constexpr const char* upload = "Upload";
inline constexpr const char* ipAddress = "IP address";
inline constexpr const char* router = "Router";
inline constexpr const char* thisSession = "This session";
inline constexpr const char* down = "Down";
inline constexpr const char* up = "Up";
inline constexpr const char* ip = "IP";
inline constexpr const char* address = "address";
inline constexpr const char* network = "network";
inline constexpr const char* connected = "Connected";
inline constexpr const char* nameHidden = "name hidden";
inline constexpr const char* link = "Link";
inline constexpr const char* connection = "connection";

} // namespace kestrevane::hardwaretexts
