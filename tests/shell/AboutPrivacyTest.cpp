// About and the privacy statement: the version line, where Support and the policy link lead, and
// that every address goes through the opener.
#include "shell/AboutView.h"

#include "core/AddressOpener.h"
#include "core/AppState.h"
#include "shell/AboutWindowController.h"
#include "shell/DecoratedWindow.h"
#include "shell/PrivacyView.h"
#include "shell/SupportContact.h"
#include "shell/WindowButtons.h"

#include <QDialog>
#include <QLabel>
#include <QPushButton>
#include <gtest/gtest.h>

using namespace kestrevane;

namespace {

// Checks the version line, the support and privacy addresses, and the buttons and windows of About
// and the privacy statement. This opener stands in for the real one: it notes each address and
// opens nothing, so a test can click a button or emit a link and then read where it led. Bundle
// values are passed in through infoWith(), which keeps most results independent of the running
// build. The views are given the opener by reference, so the tests declare it before them.
class RecordingOpener : public AddressOpener {
public:
    // The address is noted before it is judged, so a refused one would show up in `opened` too.
    bool open(const QUrl& url) override {
        opened.push_back(url);
        return isOpenableAddress(url);
    }
    std::vector<QUrl> opened;
};

BundleInfo infoWith(BundleInfo::Values values) { return BundleInfo(std::move(values)); }

}  // namespace

TEST(About, VersionLineShowsARealBuildNumberOrNone) {
    struct Case {
        BundleInfo::Values values;
        const char* line;
    };
    // With no values the line falls back to version 2.0 and leaves out the brackets. The two keys
    // count separately, so a build number can stand beside the fallback version.
    const std::vector<Case> cases = {
        {{}, "Version 2.0"},
        {{{"CFBundleVersion", QStringLiteral("7")}}, "Version 2.0 (7)"},
        {{{"CFBundleShortVersionString", QStringLiteral("3.1")}, {"CFBundleVersion", QStringLiteral("512")}},
         "Version 3.1 (512)"},
        // A build number that is not a text, or an empty one, is no build number.
        {{{"CFBundleShortVersionString", QStringLiteral("3.1")}, {"CFBundleVersion", 12}}, "Version 3.1"},
        {{{"CFBundleVersion", QString()}}, "Version 2.0"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(versionText(infoWith(c.values)), QString::fromUtf8(c.line));
    }
    // This build's own number is the commit count it was configured from, or none at all.
    const QString own = versionText();
    EXPECT_FALSE(own.contains(QStringLiteral("(48)"))) << own.toStdString();
    if (const auto build = bundleBuild()) {
        bool number = false;
        // toInt() returns 0 when the text is not a number, so a build of that kind fails here as
        // well as on the flag.
        EXPECT_GT(build->toInt(&number), 0);
        EXPECT_TRUE(number);
    }
}

TEST(About, SupportLeadsToHttpsOrMail) {
    const QUrl mail = *mailtoURL(supportEmailAddress());
    EXPECT_EQ(mail.scheme(), QStringLiteral("mailto"));
    EXPECT_EQ(supportDestination(infoWith({})), mail);
    // A support address that is not https is ignored, and support falls back to the mail address.
    EXPECT_EQ(supportDestination(infoWith({{"KestrevaneSupportURL", QStringLiteral("http://example.com/help")}})),
              mail);
    // The scheme is matched without regard to case. QUrl lowercases it on parsing, so both sides
    // compare equal.
    EXPECT_EQ(supportDestination(infoWith({{"KestrevaneSupportURL", QStringLiteral("HTTPS://example.com/help")}})),
              QUrl(QStringLiteral("HTTPS://example.com/help")));
    // A mail address is built by QUrl, so odd characters cannot add headers or recipients.
    const auto odd = mailtoURL(QStringLiteral("a@b.c?cc=x@y.z&body=hi"));
    ASSERT_TRUE(odd.has_value());
    // The question mark has to remain part of the address. Read as the start of a query, the rest
    // would become a cc and a body.
    EXPECT_TRUE(odd->query().isEmpty());
    EXPECT_EQ(mailtoURL(QStringLiteral("not an address")), std::nullopt);
}

TEST(About, OnlyHttpsAndMailtoAreOpenable) {
    EXPECT_TRUE(isOpenableAddress(QUrl(QStringLiteral("https://example.com"))));
    EXPECT_TRUE(isOpenableAddress(*mailtoURL(supportEmailAddress())));
    for (const char* refused : {"http://example.com", "file:///etc/passwd", "javascript:alert(1)", "https://",
                                "ftp://example.com", "mailto:"}) {
        SCOPED_TRACE(refused);
        EXPECT_FALSE(isOpenableAddress(QUrl(QString::fromUtf8(refused))));
    }
}

TEST(About, ActionsGoThroughTheOpenerAndTheOwner) {
    RecordingOpener opener;
    int closes = 0;
    AboutView view(ViewEnvironment{}, opener, [&closes] { ++closes; },
                   infoWith({{"KestrevaneSupportURL", QStringLiteral("https://example.com/support")}}));
    ASSERT_NE(view.supportButton(), nullptr);
    view.supportButton()->click();
    ASSERT_EQ(opener.opened.size(), 1u);
    EXPECT_EQ(opener.opened[0], QUrl(QStringLiteral("https://example.com/support")));
    // The view reports OK through the callback it was given, leaving its owner to decide what
    // closing means.
    view.okButton()->click();
    EXPECT_EQ(closes, 1);
}

TEST(About, PrivacySheetOpensAndDoneClosesIt) {
    AppState state(false);
    RecordingOpener opener;
    AboutWindowController about(state, opener);
    about.show();
    AboutView* view = about.view();
    ASSERT_NE(view, nullptr);
    view->privacyButton()->click();
    ASSERT_NE(view->privacySheet(), nullptr);
    EXPECT_TRUE(view->showingPrivacy());
    // Window modality blocks the About window under the sheet but leaves the application's other
    // windows usable.
    EXPECT_EQ(view->privacySheet()->windowModality(), Qt::WindowModal);
    auto* privacy = view->privacySheet()->findChild<PrivacyView*>();
    ASSERT_NE(privacy, nullptr);
    EXPECT_TRUE(privacy->doneButton()->isDefault());
    privacy->doneButton()->click();
    EXPECT_FALSE(view->showingPrivacy());
    // Done closes the sheet alone; About stays open behind it.
    EXPECT_TRUE(about.window()->isVisible());

    // OK hides the window; the next request shows the same one.
    DecoratedWindow* window = about.window();
    view->okButton()->click();
    EXPECT_FALSE(window->isVisible());
    about.show();
    // The same pointer shows that the controller kept its window while hidden instead of building
    // another.
    EXPECT_EQ(about.window(), window);
    EXPECT_TRUE(window->isVisible());
}

TEST(Privacy, LinksEndWithMailOrThePolicy) {
    RecordingOpener opener;
    PrivacyView plain(Appearance::light, opener, {}, infoWith({}));
    ASSERT_EQ(plain.links().size(), 1);
    EXPECT_TRUE(plain.links()[0]->text().contains(supportEmailAddress()));
    // The signal is emitted by hand with a foreign address. The view must open the address it
    // worked out itself and ignore the one that arrives with the link.
    emit plain.links()[0]->linkActivated(QStringLiteral("https://attacker.example"));
    ASSERT_EQ(opener.opened.size(), 1u);
    EXPECT_EQ(opener.opened[0], *mailtoURL(supportEmailAddress()));

    PrivacyView insecure(Appearance::light, opener, {},
                         infoWith({{"KestrevanePrivacyPolicyURL", QStringLiteral("http://example.com/privacy")}}));
    // A policy address with plain http adds no link, so the mail link is the only one left.
    EXPECT_EQ(insecure.links().size(), 1);

    PrivacyView withPolicy(Appearance::dark, opener, {},
                           infoWith({{"KestrevanePrivacyPolicyURL", QStringLiteral("https://example.com/privacy")}}));
    ASSERT_EQ(withPolicy.links().size(), 2);
    EXPECT_TRUE(withPolicy.links()[1]->text().contains(QStringLiteral("Read the full privacy policy")));
    // An empty link text still leads to the policy, again because the address comes from the
    // bundle values. The opener is shared by all three views, so the newest entry is the one to
    // read.
    emit withPolicy.links()[1]->linkActivated(QString());
    EXPECT_EQ(opener.opened.back(), QUrl(QStringLiteral("https://example.com/privacy")));
}
