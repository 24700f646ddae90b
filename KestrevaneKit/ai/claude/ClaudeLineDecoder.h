#pragma once
// The reusable JSON decoding state of one scan (private to the Claude reader's sources).
#include "ai/JsonLineDocument.h"

namespace kestrevane {

struct ClaudeLineDecoder {
    jsonline::LineDocumentParser parser;
};

} // namespace kestrevane
