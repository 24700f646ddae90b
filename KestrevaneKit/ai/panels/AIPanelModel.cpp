/*
 * Assembles the value that AIPanel::refresh compares with the shown one and hands to the views.
 * buildAIPanelModel settles the title, plan chip, open tab and polling note itself, and leaves the
 * two tabs to buildAILimitsModel and buildAICostsModel. The other functions each turn one value
 * into a colour or a piece of wording. They keep no state, and a value that fits no case gets a
 * fixed fallback.
 */
#include "ai/panels/AIPanelModel.h"

#include "ai/AITexts.h"
#include "ai/panels/AIFigures.h"
#include "ai/panels/AIPanelTexts.h"
#include "core/Theme.h"

#include <algorithm>

namespace kestrevane {

namespace tx = aipaneltexts;

QColor aiColor(AIColor role, const Theme& theme) {
    switch (role) {
    case AIColor::text: return theme.text;
    case AIColor::sub: return theme.sub;
    case AIColor::accent: return theme.accent;
    case AIColor::acc2: return theme.acc2;
    case AIColor::good: return theme.good;
    case AIColor::warn: return theme.warn;
    case AIColor::bad: return theme.bad;
    }
    // Reached only by a value outside the enumerators; with no default above, a compiler can warn
    // when a new role is left out.
    return theme.text;
}

AIColor modelRoleColor(int colorRole) {
    switch (colorRole) {
    case 0: return AIColor::accent;
    case 1: return AIColor::acc2;
    default: return AIColor::warn;
    }
}

AIColor taskStatusColor(CodexTask::Status status) {
    switch (status) {
    case CodexTask::Status::running: return AIColor::accent;
    case CodexTask::Status::queued: return AIColor::sub;
    case CodexTask::Status::done: return AIColor::good;
    }
    return AIColor::accent;
}

AIColor levelColor(double pct) {
    if (pct >= 85) {
        return AIColor::bad;
    }
    if (pct >= 65) {
        return AIColor::warn;
    }
    return AIColor::accent;
}

QString aiPollingNote(ModuleID module, const Prefs& prefs) {
    const bool claude = module == ModuleID::cc;
    // The readers never poll faster than once a second; the note says what they really do.
    const qint64 stored = claude ? prefs.claudePollSeconds : prefs.codexPollSeconds;
    return tx::pollingNote(claude ? tx::claudeTitle() : tx::codexTitle(), std::max<qint64>(stored, 1));
}

std::optional<QString> aiUnpricedNote(const QStringList& models, double tokens) {
    if (models.isEmpty()) {
        return std::nullopt;
    }
    // Three models are all named; with four, the first three are named and the last becomes "and
    // others".
    const bool many = models.size() >= 4;
    QString list = aiListText(many ? models.mid(0, 3) : models);
    if (many) {
        list += tx::andOthers();
    }
    return tx::unpricedNote(AICalc::tokenCountText(tokens), list);
}

QString aiWindowLabel(int minutes) {
    // The lower bound keeps 0 out of the days branch. Only whole units are shortened: 10080 gives
    // 7D, 1500 gives 25H, 90 stays 90M.
    if (minutes >= 1440 && minutes % 1440 == 0) {
        return tx::windowDays(minutes / 1440);
    }
    if (minutes % 60 == 0) {
        return tx::windowHours(minutes / 60);
    }
    return tx::windowMinutes(minutes);
}

QString aiResetText(std::optional<Date> reset, Date now) {
    if (!reset) {
        return tx::resetUnknown();
    }
    // A reset due exactly now counts as past, so the countdown only gets a moment still ahead.
    if (*reset <= now) {
        return tx::resetAt(aiResetMomentText(*reset, now));
    }
    return tx::resetsIn(AICalc::countdownText(reset, now));
}

double aiProjectShare(const QString& detail) {
    QString number = detail;
    number.remove(QLatin1Char('%'));
    bool ok = false;
    // A point as the decimal separator, no grouping, no blanks around.
    const double share = number.toDouble(&ok);
    return ok && std::isfinite(share) && number == number.trimmed() ? share : 0;
}

QString aiProvenanceWord(AICostProvenance provenance) {
    switch (provenance) {
    case AICostProvenance::apiEquivalentEstimate: return tx::apiEquivalentEstimate();
    case AICostProvenance::providerReported: return tx::providerReported();
    case AICostProvenance::unavailable: return tx::unavailable();
    }
    return tx::unavailable();
}

AIPanelModel buildAIPanelModel(const AIPanelInputs& inputs) {
    AIPanelModel model;
    model.claude = inputs.module == ModuleID::cc;
    model.title = model.claude ? tx::claudeTitle() : tx::codexTitle();
    const QString& plan = model.claude ? inputs.claude.planLabel : inputs.codex.planLabel;
    // The no-plan wording counts as no plan, so the header gets no chip for it.
    if (!plan.isEmpty() && plan != CodexTexts::noPlan()) {
        model.chip = plan;
    }
    model.tab = inputs.tab;
    // Both tabs are built whichever is open, so refresh also notices a change in the hidden one.
    model.limits = buildAILimitsModel(inputs);
    model.costs = buildAICostsModel(inputs);
    model.pollingNote = aiPollingNote(inputs.module, inputs.prefs);
    return model;
}

} // namespace kestrevane
