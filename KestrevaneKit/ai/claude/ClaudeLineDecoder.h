#pragma once
// The reusable JSON decoding state of one scan (private to the Claude reader's sources).
#include <simdjson.h>
#include <vector>

namespace kestrevane {

struct ClaudeLineDecoder {
    simdjson::ondemand::parser parser;
    std::vector<char> scratch;  // the line copied with the decoder's padding after it
};

} // namespace kestrevane
