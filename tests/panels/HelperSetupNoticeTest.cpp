// The helper setup notice: this edition never shows it (every reading is sampled in-process),
// and the card itself says the right thing for each helper state.
#include "core/AppState.h"
#include "core/MetricStore.h"
#include "panels/HelperSetupNotice.h"
#include "panels/PanelHost.h"

#include <gtest/gtest.h>

using namespace kestrevane;

// The rule is checked at two levels: isNeeded is handed editionRequiresHelper, while
// PanelHost::showsHelperNotice takes no such argument and must reach the same answer itself.
TEST(HelperSetupNotice, NeverShownInThisEditionWhateverTheModuleOrState) {
    MetricStore store;
    AppState state(false);
    for (const ModuleID module : allModuleIDs()) {
        for (const HelperConnectionState connection : allHelperConnectionStates) {
            EXPECT_FALSE(HelperSetupNotice::isNeeded(module, connection, editionRequiresHelper));
            EXPECT_FALSE(PanelHost::showsHelperNotice(module, connection));
        }
    }
    // Even a host built while the helper reads as disconnected shows no notice.
    HelperStatus status;
    // In an edition that needs the helper this state asks for the notice, as the next test expects
    // for fan, so an empty helperNotice here is not owed to a connected helper.
    status.state = HelperConnectionState::notConnected;
    state.setHelperStatus(status);
    for (const ModuleID module : {ModuleID::gpu, ModuleID::sen, ModuleID::fan}) {
        PanelHost host(module, store, state, ViewEnvironment{}, PanelCallbacks{});
        EXPECT_EQ(host.helperNotice(), nullptr);
    }
}

TEST(HelperSetupNotice, NeededOnlyForHelperModulesWhileNotConnected) {
    using S = HelperConnectionState;
    // The third argument is a literal true, so the rule for modules and states is tested apart
    // from the edition's own flag. Reconnecting counts as not connected.
    EXPECT_TRUE(HelperSetupNotice::isNeeded(ModuleID::fan, S::notConnected, true));
    EXPECT_TRUE(HelperSetupNotice::isNeeded(ModuleID::mus, S::notConnected, true));
    EXPECT_TRUE(HelperSetupNotice::isNeeded(ModuleID::gpu, S::reconnecting, true));
    EXPECT_FALSE(HelperSetupNotice::isNeeded(ModuleID::bat, S::notConnected, true));
    EXPECT_FALSE(HelperSetupNotice::isNeeded(ModuleID::cpu, S::notConnected, true));
    for (const ModuleID module : allModuleIDs()) {
        EXPECT_FALSE(HelperSetupNotice::isNeeded(module, S::builtIn, true));
        EXPECT_FALSE(HelperSetupNotice::isNeeded(module, S::connected, true));
    }
}

TEST(HelperSetupNotice, CardFollowsTheState) {
    HelperStatus status;
    status.state = HelperConnectionState::reconnecting;
    QUrl opened;
    HelperSetupNotice notice(status, QUrl(QStringLiteral("https://example.org/helper")), ViewEnvironment{},
                             [&opened](const QUrl& url) { opened = url; });
    // A link target was given, yet the card hides the link while it reconnects: the state decides
    // first, and the spinner takes its place.
    EXPECT_EQ(notice.titleText(), QStringLiteral("Connecting to Kestrevane Helper…"));
    EXPECT_TRUE(notice.showsSpinner());
    EXPECT_FALSE(notice.showsLink());
    EXPECT_EQ(notice.footerText(), QString());

    status.state = HelperConnectionState::incompatible;
    // The same card is updated in place, so setStatus has to change the title, spinner and link
    // together.
    notice.setStatus(status);
    EXPECT_EQ(notice.titleText(), QStringLiteral("Update Kestrevane Helper"));
    EXPECT_FALSE(notice.showsSpinner());
    EXPECT_TRUE(notice.showsLink());

    // Without a target the state alone would offer the link, so the card hides it and the footer
    // explains why.
    HelperSetupNotice withoutLink(HelperStatus{HelperConnectionState::notConnected, {}, {}, {}, {}}, std::nullopt,
                                  ViewEnvironment{});
    EXPECT_EQ(withoutLink.titleText(), QStringLiteral("Add advanced monitoring"));
    EXPECT_FALSE(withoutLink.showsLink());
    EXPECT_EQ(withoutLink.footerText(),
              QStringLiteral("The helper download link is unavailable. Visit kestrevane.app for support."));
}
