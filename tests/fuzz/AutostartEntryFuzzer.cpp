// Bytes as the autostart entry's text through its reader: whether it is turned on and the program
// its Exec= starts. An entry written for an executable must read back as turned on and starting
// exactly that executable, whatever characters its path holds.
#include "FuzzSupport.h"

#include "platform/AutostartEntry.h"

#include <cstdint>

using namespace kestrevane;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const bool ready = (fuzzsupport::silenceLog(), true);
    (void)ready;
    const QString text = QString::fromUtf8(reinterpret_cast<const char*>(data), qsizetype(size));
    (void)autostart::isTurnedOn(text);
    (void)autostart::execProgram(text);

    // The same bytes as an executable's path (an absolute one, as the application writes it).
    const QString executable = QLatin1Char('/') + text;
    const QString entry = autostart::entryText(executable);
    if (!autostart::isTurnedOn(entry) || autostart::execProgram(entry) != executable) {
        __builtin_trap();
    }
    return 0;
}
