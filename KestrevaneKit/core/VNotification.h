#pragma once
// One alert shown on screen.
#include "core/Date.h"
#include "core/ModuleID.h"

#include <QString>
#include <QUuid>

namespace kestrevane {

struct VNotification {
    QUuid id;
    ModuleID module = ModuleID::dash; // its glyph and colour, and the panel it opens
    QString title;
    QString body;
    Date date;
    bool opensCosts = false; // activating it opens the costs tab of the AI panel

    friend bool operator==(const VNotification&, const VNotification&) = default;
};

} // namespace kestrevane
