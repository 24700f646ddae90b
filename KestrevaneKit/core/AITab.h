#pragma once
// The tab shown by the AI usage panels.
#include "core/JsonValues.h"

#include <QString>

namespace kestrevane {

enum class AITab { limits, costs };

// "limits" or "costs".
QString rawValue(AITab tab);
// Forgiving: "costs" gives costs, anything else (another text, no text) limits.
AITab aiTabFromJson(const Json& value);

} // namespace kestrevane
