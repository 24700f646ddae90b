// The AI Accounts page: the readers' status lines, the budget field in two locales, and the poll
// interval reaching the readers.
#include "SettingsTestSupport.h"

#include "ai/codex/CodexUsage.h"
#include "core/ClaudeSnapshot.h"
#include "core/CodexSnapshot.h"
#include "settings/AIAccountsTab.h"
#include "settings/SettingsRules.h"
#include "theme/SegmentedControl.h"

#include <QAccessible>
#include <QLabel>
#include <QLineEdit>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

using namespace kestrevane;
using namespace settingstest;

// Every snapshot here differs from a finished, empty scan in a single field, so each expectation
// shows which field decides between still reading, nothing found and connected. Pure calls are
// enough; no page or store is built.
TEST(AIAccountsTest, ClaudeStatusRules) {
    // Left at its defaults, so the scan counts as unfinished; the "Reading" text below depends on
    // scanComplete starting out false.
    ClaudeSnapshot reading;
    ClaudeSnapshot empty;
    empty.scanComplete = true;
    ClaudeSnapshot spentOnly = empty;
    // Spend without any tokens has to count as usage, even when the other entries of the list are
    // zero.
    spentOnly.dailySpend = {0, 0, 1.25};
    ClaudeSnapshot notANumber = empty;
    // NaN compares false with every number under "greater than" but true under "not equal". A
    // usage test written as "not zero" would report this snapshot as connected.
    notANumber.costMTD = std::numeric_limits<double>::quiet_NaN();
    ClaudeSnapshot tokens = empty;
    tokens.tokensToday = 10;

    EXPECT_EQ(claudeStatus(reading, std::nullopt), (AccountStatus{QStringLiteral("Reading Claude Code usage\u2026"), false}));
    EXPECT_EQ(claudeStatus(spentOnly, std::nullopt).text, QStringLiteral("Connected \u2014 reading Claude usage locally"));
    EXPECT_TRUE(claudeStatus(tokens, std::nullopt).ok);
    // Comparing the whole AccountStatus checks text and flag together, so a right text with a
    // wrong ok flag fails too.
    EXPECT_EQ(claudeStatus(empty, std::nullopt),
              (AccountStatus{QStringLiteral("No Claude Code usage found in the last 35 days"), false}));
    EXPECT_FALSE(claudeStatus(notANumber, std::nullopt).ok);
    // An access error wins over a complete scan with usage.
    EXPECT_EQ(claudeStatus(spentOnly, QStringLiteral("Folder unreadable")),
              (AccountStatus{QStringLiteral("Folder unreadable"), false}));
}

// The same ladder for Codex: an unfinished scan reads as "Reading", a finished one as connected or
// as nothing found.
TEST(AIAccountsTest, CodexStatusRules) {
    CodexSnapshot empty = CodexSnapshot::empty();
    empty.scanComplete = true;
    CodexSnapshot limits = empty;
    // Set on top of an otherwise empty finished scan, so this flag alone has to be enough for the
    // connected status.
    limits.usageAvailable = true;
    EXPECT_EQ(codexStatus(CodexSnapshot::empty(), std::nullopt).text, QStringLiteral("Reading Codex usage\u2026"));
    EXPECT_EQ(codexStatus(limits, std::nullopt),
              (AccountStatus{QStringLiteral("Connected \u2014 reading Codex sessions locally"), true}));
    EXPECT_EQ(codexStatus(empty, std::nullopt), (AccountStatus{QStringLiteral("No Codex sessions found yet"), false}));
    // Both ways of having no plan, an empty label and a lone dash, must hide the chip; a real
    // label shows it.
    EXPECT_FALSE(showsPlanChip(QString()));
    EXPECT_FALSE(showsPlanChip(QStringLiteral("\u2014")));
    EXPECT_TRUE(showsPlanChip(QStringLiteral("LOCAL USAGE")));
}

// Typed text passes through the field's locale twice: parsed on commit into the stored number,
// then written back in the same locale. Each case checks both the number and the rewritten text.
TEST(AIAccountsTest, BudgetFieldInUSAndGermanLocales) {
    struct Case {
        const char* locale;
        const char* typed;
        double stored; // after starting from 20
        const char* shown;
    };
    // The same character means different things per locale: "1,250" is 1250 in en_US, while "49,5"
    // is 49.5 in de_DE. Negative amounts become 0, amounts above a million become 1,000,000, and
    // text that is empty or no number keeps the earlier 20.
    for (const Case& c : {Case{"en_US", "49.5", 49.5, "49.5"}, Case{"en_US", "1,250", 1250, "1,250"},
                          Case{"en_US", "-3", 0, "0"}, Case{"en_US", "2500000", 1'000'000, "1,000,000"},
                          Case{"en_US", "", 20, "20"}, Case{"en_US", "lots", 20, "20"},
                          Case{"de_DE", "49,5", 49.5, "49,5"}, Case{"de_DE", "1.250", 1250, "1.250"},
                          Case{"de_DE", "-0,5", 0, "0"}, Case{"de_DE", "1000001", 1'000'000, "1.000.000"},
                          Case{"de_DE", "4x", 20, "20"}}) {
        // A new state for each case, so that the fallback to 20 can't come from an amount an
        // earlier case stored.
        auto state = makeState();
        MetricStore store;
        state->modifyPrefs([](Prefs& prefs) { prefs.claudeMonthlyBudget = 20; });
        AIAccountsTab tab(store, *state, {}, environmentFor(*state));
        BudgetField* field = tab.claudeCard()->budget();
        // The locale has to be in place before the commit, which parses with it.
        field->setLocale(QLocale(QString::fromUtf8(c.locale)));
        field->field()->setText(QString::fromUtf8(c.typed));
        field->commit();
        EXPECT_DOUBLE_EQ(state->prefs().claudeMonthlyBudget, c.stored) << c.locale << " " << c.typed;
        // The Claude card must write its own budget and leave the Codex one alone.
        EXPECT_DOUBLE_EQ(state->prefs().codexMonthlyBudget, 0);
        EXPECT_EQ(field->field()->text(), QString::fromUtf8(c.shown)) << c.locale << " " << c.typed;
    }
    // Infinity gives 0 and not the million cap: values that aren't finite are dropped before the
    // range applies.
    EXPECT_EQ(clampBudget(std::numeric_limits<double>::infinity()), 0);
    EXPECT_EQ(clampBudget(std::nan("")), 0);
}

// Follows one press along its whole path, from the card's segment to the preference and on to a
// running reader that knows only the state.
TEST(AIAccountsTest, PollIntervalReachesTheReader) {
    auto state = makeState();
    MetricStore store;
    AIAccountsTab tab(store, *state, {}, environmentFor(*state));
    // An empty temporary home keeps the result independent of the Codex files on the machine
    // running the test. It is declared before the reader, so it outlives it.
    QTemporaryDir home;
    CodexUsage::Options options;
    options.home = home.path();
    options.persistLedger = false;
    CodexUsage reader(options);
    reader.start(store, *state);
    EXPECT_DOUBLE_EQ(reader.pollInterval(), 5);

    // No event loop runs between the press and the checks, so preference and reader both have to
    // change within the call.
    tab.codexCard()->pollInterval()->pressSegment(2);
    EXPECT_EQ(state->prefs().codexPollSeconds, 15);
    EXPECT_EQ(state->prefs().claudePollSeconds, 5);
    EXPECT_DOUBLE_EQ(reader.pollInterval(), 15);
    tab.claudeCard()->pollInterval()->pressSegment(0);
    EXPECT_EQ(state->prefs().claudePollSeconds, 2);
    // The reader ends here, so the odd value written below concerns only the card.
    reader.stop();

    // A stored value that is none of the three selects no segment.
    state->modifyPrefs([](Prefs& prefs) { prefs.codexPollSeconds = 7; });
    for (int i = 0; i < 3; ++i) {
        EXPECT_FALSE(tab.codexCard()->pollInterval()->isSegmentSelected(i));
    }
}

TEST(AIAccountsTest, CardsFollowTheStoreAndAccessErrors) {
    auto state = makeState();
    MetricStore store;
    AIAccountsTab tab(store, *state, {}, environmentFor(*state));
    // The cards are filled from the store at construction, and a store nobody has written to is
    // not a connected account.
    EXPECT_FALSE(tab.claudeCard()->statusOk());
    ClaudeSnapshot snapshot;
    snapshot.scanComplete = true;
    snapshot.tokensToday = 120;
    // The card must update inside this call; nothing processes events before the checks.
    store.setClaude(snapshot);
    EXPECT_TRUE(tab.claudeCard()->statusOk());
    EXPECT_NE(tab.claudeCard()->planChip(), nullptr); // "LOCAL USAGE"
    EXPECT_EQ(tab.codexCard()->planChip(), nullptr);
    // The store still holds the good snapshot, so the card must put the error above it.
    state->setClaudeAccessError(QStringLiteral("Kestrevane can't read ~/.claude"));
    EXPECT_EQ(tab.claudeCard()->statusLabel()->text(), QStringLiteral("Kestrevane can't read ~/.claude"));
    EXPECT_FALSE(tab.claudeCard()->statusOk());
}

TEST(AIAccountsTest, EachPollIntervalIsAGroupNamedByItsTool) {
    auto state = makeState();
    MetricStore store;
    AIAccountsTab tab(store, *state, {}, environmentFor(*state));
    const std::vector<std::pair<SegmentedControl*, QString>> groups{
        {tab.claudeCard()->pollInterval(), QStringLiteral("Claude Code poll interval")},
        {tab.codexCard()->pollInterval(), QStringLiteral("Codex poll interval")},
    };
    // A group without a name would leave a screen reader with bare segment labels that sound alike
    // on both cards.
    for (const auto& [group, name] : groups) {
        // Qt returns null when an object has no accessible interface; the assertion stops the test
        // before the pointer is used.
        QAccessibleInterface* read = QAccessible::queryAccessibleInterface(group);
        ASSERT_NE(read, nullptr);
        EXPECT_EQ(read->role(), QAccessible::Grouping);
        EXPECT_EQ(read->text(QAccessible::Name), name);
    }
}
