// The Advanced page's status presentation and the helper setup card's texts.
#include "SettingsTestSupport.h"

#include "settings/AdvancedMonitoringSettings.h"
#include "settings/HelperSetupCard.h"
#include "settings/SettingsRules.h"
#include "theme/RenderSupport.h"

#include <QAbstractButton>
#include <QLabel>
#include <gtest/gtest.h>

using namespace kestrevane;
using namespace settingstest;
using S = HelperConnectionState;

// Checks the mapping from state to look without building the page, once at rest and once with a
// check in progress.
TEST(AdvancedMonitoringTest, EachStateHasItsIndicatorToneAndTitle) {
    struct Case {
        S state;
        HelperIndicator indicator;
        HelperTone tone;
        const char* title;
    };
    // The tone belongs to the dot. The checking state shows a spinner instead, so its tone is
    // none.
    for (const Case& c : {Case{S::builtIn, HelperIndicator::dot, HelperTone::good, "Advanced monitoring built in"},
                          Case{S::checking, HelperIndicator::spinner, HelperTone::none, "Kestrevane Helper"},
                          Case{S::connected, HelperIndicator::dot, HelperTone::good, "Kestrevane Helper connected"},
                          Case{S::reconnecting, HelperIndicator::dot, HelperTone::warn, "Reconnecting"},
                          Case{S::notConnected, HelperIndicator::dot, HelperTone::sub,
                               "Kestrevane Helper not connected"},
                          Case{S::incompatible, HelperIndicator::dot, HelperTone::bad, "Update required"}}) {
        const HelperStatusLook look = helperStatusLook(c.state, false);
        EXPECT_EQ(look.indicator, c.indicator) << c.title;
        EXPECT_EQ(look.tone, c.tone) << c.title;
        EXPECT_EQ(look.title, QString::fromUtf8(c.title));
        // The second argument says a check is running. It swaps the indicator for a spinner in
        // every state listed but must leave the title alone, so the heading doesn't jump during a
        // check.
        const HelperStatusLook checking = helperStatusLook(c.state, true);
        EXPECT_EQ(checking.indicator, HelperIndicator::spinner);
        EXPECT_EQ(checking.title, look.title);
    }
}

// One page stays open while the state's helper status changes beneath it, so each step also checks
// that leftovers of the previous status are gone.
TEST(AdvancedMonitoringTest, PageFollowsTheStatusWithItsVersionChip) {
    auto state = makeState();
    AdvancedMonitoringSettings page(*state, false, {}, {}, environmentFor(*state));
    // The state from makeState starts out as built in; the page must show that before any status
    // is set.
    EXPECT_EQ(page.statusTitle()->text(), QStringLiteral("Advanced monitoring built in"));
    EXPECT_EQ(page.statusDetail()->text(), QStringLiteral("Advanced monitoring is built into this edition."));
    // The expected colour comes from the state's own theme, so the check follows the theme instead
    // of fixing a colour value.
    EXPECT_EQ(page.dotColor(), state->theme().good);
    EXPECT_FALSE(page.showsChip());
    EXPECT_FALSE(page.showsSpinner());

    HelperStatus connected{S::connected, QStringLiteral("1.4"), {}, std::nullopt, QStringLiteral("Ready")};
    state->setHelperStatus(connected);
    EXPECT_EQ(page.statusTitle()->text(), QStringLiteral("Kestrevane Helper connected"));
    EXPECT_TRUE(page.showsChip());
    // Still connected, but without a version: the chip depends on the version text, not on the
    // connection alone.
    connected.version.clear();
    state->setHelperStatus(connected);
    EXPECT_FALSE(page.showsChip());
    // No version, detail or message is given, so the page has to cope with a status that carries
    // only its state.
    state->setHelperStatus({S::checking, {}, {}, std::nullopt, {}});
    EXPECT_TRUE(page.showsSpinner());
    state->setHelperStatus({S::incompatible, {}, {}, std::nullopt, {}});
    EXPECT_EQ(page.dotColor(), state->theme().bad);
}

// First the free functions that choose texts and button, then a real card to show that the button
// hands its address to the callback.
TEST(AdvancedMonitoringTest, SetupCardTextsAndButton) {
    const QUrl address(QStringLiteral("https://example.com/helper"));
    EXPECT_EQ(helperSetupTexts(S::notConnected).title, QStringLiteral("One more step for hardware readings"));
    EXPECT_EQ(helperSetupTexts(S::incompatible).title, QStringLiteral("Update Kestrevane Helper"));
    EXPECT_EQ(helperSetupTexts(S::reconnecting).title, QStringLiteral("Connecting to Kestrevane Helper\u2026"));
    // The button needs two things: an address to open and a state in which the user can act.
    // Without an address it stays away even when not connected, and while checking it stays away
    // even with one.
    EXPECT_FALSE(helperSetupShowsButton(S::notConnected, std::nullopt));
    EXPECT_TRUE(helperSetupShowsButton(S::notConnected, address));
    EXPECT_TRUE(helperSetupShowsButton(S::incompatible, address));
    EXPECT_FALSE(helperSetupShowsButton(S::checking, address));

    auto state = makeState();
    // Starts empty, so the final comparison also fails if the callback never runs: an empty
    // optional doesn't equal any address.
    std::optional<QUrl> opened;
    HelperSetupCard card(*state, S::incompatible, address, [&opened](const QUrl& url) { opened = url; });
    // The card may have no button at all, so this has to hold before the click below.
    ASSERT_NE(card.button(), nullptr);
    // click() runs the connected handlers before it returns, so the address can be compared right
    // after it.
    static_cast<QAbstractButton*>(card.button())->click();
    EXPECT_EQ(opened, address);
}

// Each feature's name takes the width its text needs ("CPU and GPU temperatures" with a wide
// fallback font too), and the details beside them line up, in both skins.
TEST(AdvancedMonitoringTest, FeatureNamesAreNeverCut) {
    for (const Skin skin : {Skin::native, Skin::expressive}) {
        auto state = makeState();
        // The skin is set before the page is built, so the page is laid out with it from the
        // start.
        state->setSkin(skin);
        AdvancedMonitoringSettings page(*state, false, {}, {}, environmentFor(*state));
        // Rendering at a fixed size makes the layout run; before that the labels' widths would say
        // nothing about the finished page.
        themetest::render(page, QSize(720, 620));
        const QList<QLabel*> names = page.findChildren<QLabel*>(QStringLiteral("featureTitle"));
        // With no labels found, the loop would check nothing and front() would have no element to
        // return.
        ASSERT_FALSE(names.empty());
        int widest = 0;
        for (QLabel* name : names) {
            widest = std::max(widest, name->sizeHint().width());
            // A label narrower than its size hint cuts its text, and which text is widest depends
            // on the fonts installed.
            EXPECT_GE(name->width(), name->sizeHint().width()) << name->text().toStdString();
            EXPECT_EQ(name->x(), names.front()->x());
            // Same left edge and same width for every name, which is what makes the details to
            // their right start on one line.
            EXPECT_EQ(name->width(), names.front()->width());
        }
        // The column is as wide as its widest name but at least 150: a widest hint of 120 still
        // needs 150, and one of 190 needs 190.
        EXPECT_GE(names.front()->width(), std::max(widest, 150));
    }
}
