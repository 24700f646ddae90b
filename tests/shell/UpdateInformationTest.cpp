// The update information: the texts with the version and build (falling back to 2.0 and 48), the
// buttons offered, and that only "Open Website" opens the product page, once.
#include "shell/AddressOpener.h"
#include "shell/UpdateInformation.h"

#include <gtest/gtest.h>

using namespace kestrevane;

namespace {

class FakePresenter : public UpdateInformationPresenter {
public:
    explicit FakePresenter(int answer) : answer_(answer) {}
    int present(const QString& title, const QString& message, const QStringList& buttons) override {
        ++shown;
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
    int answer_;
};

class RecordingOpener : public AddressOpener {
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
    const UpdateInformationText text = updateInformationText(DistributionChannel::direct, "2.3", "61");
    EXPECT_EQ(text.title, QStringLiteral("No update check available"));
    EXPECT_EQ(text.message, QStringLiteral("Kestrevane 2.3 (61) is installed. This build does not check for updates "
                                           "automatically; download new versions from the website."));

    struct Case {
        BundleInfo::Values values;
        const char* message;
    };
    const Case table[] = {
        {{{"CFBundleShortVersionString", QStringLiteral("3.1")}, {"CFBundleVersion", QStringLiteral("70")}},
         "Kestrevane 3.1 (70) is installed."},
        {{{"CFBundleVersion", QStringLiteral("70")}}, "Kestrevane 2.0 (70) is installed."},
        {{{"CFBundleShortVersionString", QStringLiteral("3.1")}}, "Kestrevane 3.1 (48) is installed."},
        // A value that is not a text counts as missing.
        {{{"CFBundleShortVersionString", 31}, {"CFBundleVersion", 70}}, "Kestrevane 2.0 (48) is installed."},
    };
    for (const Case& row : table) {
        FakePresenter presenter(1);
        RecordingOpener opener;
        showUpdateInformation(presenter, opener, BundleInfo(row.values), page);
        EXPECT_EQ(presenter.shown, 1);
        EXPECT_TRUE(presenter.message.startsWith(QString::fromUtf8(row.message))) << presenter.message.toStdString();
    }
}

TEST(UpdateInformation, OnlyOpenWebsiteOpensTheProductPageOnce) {
    const BundleInfo info(BundleInfo::Values{});
    for (const int answer : {0, 1, -1}) {
        FakePresenter presenter(answer);
        RecordingOpener opener;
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
    RecordingOpener opener;
    showUpdateInformation(presenter, opener, info, std::nullopt);
    EXPECT_EQ(presenter.buttons, QStringList{"OK"});
    EXPECT_TRUE(opener.opened.empty());
    // The build's own page is an https address.
    ASSERT_TRUE(productPageAddress().has_value());
    EXPECT_EQ(productPageAddress()->scheme(), QStringLiteral("https"));
}
