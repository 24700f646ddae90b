// The update information: the texts with the version and build (falling back to 2.0 and 48), the
// buttons offered, that only "Open Website" opens the product page, once, and that the app
// menu's entry reaches it.
#include "core/AddressOpener.h"
#include "core/AppState.h"
#include "core/Persistence.h"
#include "core/Sampler.h"
#include "panels/AppMenuPanel.h"
#include "panels/MenuRow.h"
#include "panels/PanelController.h"
#include "panels/PanelHost.h"
#include "shell/AppDelegate.h"
#include "shell/UpdateInformation.h"

#include <QCoreApplication>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace kestrevane;

namespace {

// Checks what the user is told about updates and what a click then does. showUpdateInformation
// builds the text from the bundle values, hands it to the presenter with the buttons, and takes
// the returned button index to decide whether the opener gets the page. Both ends are faked here,
// so no dialog appears and no browser starts. The last test puts the same fakes into an
// AppDelegate and goes the whole way from the menu row, where the alert waits for the event loop.
class FakePresenter : public UpdateInformationPresenter {
public:
    explicit FakePresenter(int answer) : answer_(answer) {}
    int present(const QString& title, const QString& message, const QStringList& buttons) override {
        ++shown;
        // this-> is needed: the parameters hide the fields of the same name.
        this->title = title;
        this->message = message;
        this->buttons = buttons;
        return answer_;
    }
    int shown = 0;
    QString title;
    QString message;
    QStringList buttons;

private:
    // Index of the button taken as pressed: 0 is the first, and -1 matches none.
    int answer_;
};

class AcceptingOpener : public AddressOpener {
public:
    bool open(const QUrl& url) override {
        opened.push_back(url);
        return true;
    }
    std::vector<QUrl> opened;
};

const QUrl page(QStringLiteral("https://kestrevane.app"));

} // namespace

TEST(UpdateInformation, TextsNameTheInstalledVersionAndBuild) {
    const UpdateInformationText text = updateInformationText(DistributionChannel::direct, QStringLiteral("2.3"), QStringLiteral("61"));
    EXPECT_EQ(text.title, QStringLiteral("No update check available"));
    EXPECT_EQ(text.message, QStringLiteral("Kestrevane 2.3 (61) is installed. This build does not check for updates "
                                           "automatically; download new versions from the website."));

    struct Case {
        BundleInfo::Values values;
        const char* message;
    };
    // Without a version the text says 2.0; without a build the brackets go too, as in "Kestrevane
    // 3.1 is installed."
    const Case table[] = {
        {{{"CFBundleShortVersionString", QStringLiteral("3.1")}, {"CFBundleVersion", QStringLiteral("70")}},
         "Kestrevane 3.1 (70) is installed."},
        {{{"CFBundleVersion", QStringLiteral("70")}}, "Kestrevane 2.0 (70) is installed."},
        {{{"CFBundleShortVersionString", QStringLiteral("3.1")}}, "Kestrevane 3.1 is installed."},
        // A value that is not a text counts as missing.
        {{{"CFBundleShortVersionString", 31}, {"CFBundleVersion", 70}}, "Kestrevane 2.0 is installed."},
    };
    for (const Case& row : table) {
        // Answers 1, the Close button, so that the rows test the text alone.
        FakePresenter presenter(1);
        AcceptingOpener opener;
        showUpdateInformation(presenter, opener, BundleInfo(row.values), page);
        EXPECT_EQ(presenter.shown, 1);
        EXPECT_TRUE(presenter.message.startsWith(QString::fromUtf8(row.message))) << presenter.message.toStdString();
    }
}

TEST(UpdateInformation, OnlyOpenWebsiteOpensTheProductPageOnce) {
    const BundleInfo info(BundleInfo::Values{});
    for (const int answer : {0, 1, -1}) {
        FakePresenter presenter(answer);
        AcceptingOpener opener;
        showUpdateInformation(presenter, opener, info, page);
        EXPECT_EQ(presenter.title, QStringLiteral("No update check available"));
        EXPECT_EQ(presenter.buttons, (QStringList{"Open Website", "Close"}));
        EXPECT_EQ(opener.opened.size(), answer == 0 ? 1u : 0u) << answer;
        if (answer == 0) {
            EXPECT_EQ(opener.opened.front(), page);
        }
    }
    // Without a product page there is one button, and it opens nothing.
    FakePresenter presenter(0);
    AcceptingOpener opener;
    // Index 0 now means OK, not Open Website, so the answer must be read together with the buttons
    // offered.
    showUpdateInformation(presenter, opener, info, std::nullopt);
    EXPECT_EQ(presenter.buttons, QStringList{"OK"});
    EXPECT_TRUE(opener.opened.empty());
    // The build's own page is an https address.
    ASSERT_TRUE(productPageAddress().has_value());
    EXPECT_EQ(productPageAddress()->scheme(), QStringLiteral("https"));
}

TEST(UpdateInformation, CheckForUpdatesInTheAppMenuShowsTheAlertOnceTheClickIsOver) {
    // Declared first so that the directory outlives the delegate that saves into it.
    QTemporaryDir data;
    // The test keeps its own share, because env is moved into the delegate.
    auto presenter = std::make_shared<FakePresenter>(0);
    auto opener = std::make_shared<AcceptingOpener>();
    AppDelegate::Environment env;
    env.persistence = std::make_shared<Persistence>(PersistencePaths{data.path()});
    env.registerFonts = false;
    env.followDesktopSettings = false;
    env.makeSamplers = [] { return std::vector<std::unique_ptr<Sampler>>{}; };
    env.opener = opener;
    env.updatePresenter = presenter;
    env.launchAtLogin = [] { return false; };
    AppDelegate delegate(std::move(env));
    delegate.applicationDidFinishLaunching();

    delegate.panelController()->show(ModuleID::app);
    auto* menu = qobject_cast<AppMenuPanel*>(delegate.panelController()->host()->moduleView());
    ASSERT_NE(menu, nullptr);
    // Goes by position: a row added above this one would shift the index.
    menu->rows()[1]->click(); // "Check for Updates…"
    // The click closes the panel first and leaves the alert to the event loop. It therefore shows
    // up after processEvents and not inside click().
    EXPECT_EQ(delegate.appState().active(), std::nullopt);
    EXPECT_EQ(presenter->shown, 0);
    QCoreApplication::processEvents();
    EXPECT_EQ(presenter->shown, 1);
    EXPECT_TRUE(presenter->message.startsWith(QStringLiteral("Kestrevane ")));
    ASSERT_EQ(opener->opened.size(), 1u);
    // The fake's answer 0 stands for Open Website. env names no page, so the delegate supplied the
    // build's own.
    EXPECT_EQ(opener->opened.front(), productPageAddress());
    // Lets pending saves end before the delegate and the directory go.
    delegate.appState().waitForWrites(5000);
}
