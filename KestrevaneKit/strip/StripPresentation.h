#pragma once
// What one module's menu-bar item shows and says: a pure function of the metric store and a few
// settings, used by the strip items, the editor's previews and the dashboard cards.
#include "core/ModuleID.h"
#include "core/StripSeverity.h"
#include "strip/StripAvailability.h"

#include <QString>

#include <optional>

namespace kestrevane {

class AppState;
class MetricStore;

struct StripPresentation {
    QString primary;            // "—" when there is nothing to show
    QString secondary;          // empty when not needed
    QString accessibilityValue; // the spoken value
    StripAvailability availability = StripAvailability::live;
    StripSeverity severity = StripSeverity::normal;
    std::optional<QString> diagnosticReason; // why the reading is missing or old

    // The one way to build a presentation: appends the severity word and the trimmed reason
    // (when it differs from the spoken value) to the spoken value.
    static StripPresentation build(QString primary, QString secondary, QString accessibilityValue,
                                   StripAvailability availability, StripSeverity severity,
                                   std::optional<QString> reason = std::nullopt);
    // "—", loading, normal, no reason, spoken as `text`.
    static StripPresentation loading(const QString& text);
    // "—", unavailable, spoken "Unavailable" (then ". " and the reason when there is one).
    static StripPresentation unavailable(std::optional<QString> reason = std::nullopt);

    // Whether a presentation carries its spoken value. Drawing needs none, and the clock's and
    // the rates' spoken values cost a formatting pass each; a presentation made without speech
    // has an empty `accessibilityValue`.
    enum class Speech { spoken, silent };

    // The module's presentation for the store's current readings. Never fails.
    static StripPresentation make(ModuleID module, const MetricStore& store, const AppState& appState,
                                  Speech speech = Speech::spoken);

    bool operator==(const StripPresentation&) const = default;
};

} // namespace kestrevane
