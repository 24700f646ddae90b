// The log folder access control and the folder helpers behind it.
#include "ai/ExternalResourceAccessButton.h"
#include "core/AppState.h"
#include "core/SecurityScopedResource.h"
#include "support/TestSupport.h"

#include <QDir>
#include <QFile>
#include <QLabel>
#include <QPushButton>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace kestrevane;

namespace {

// A chooser the test answers by hand.
struct FakePanels {
    int opened = 0;
    int cancelled = 0;
    QString lastDirectory;
    FolderChooserPanel::Completion pending;

    // The panels made here keep a pointer to this object, so it must outlive the buttons that use
    // them. Counts and the pending completion live here, where a test can still reach them once
    // the button owns its panel.
    ExternalResourceAccessButton::PanelFactory factory() {
        return [this] {
            struct Panel : FolderChooserPanel {
                FakePanels* owner;
                explicit Panel(FakePanels* o) : owner(o) {}
                void begin(QWidget*, const QString& directory, const QString&, Completion done) override {
                    ++owner->opened;
                    owner->lastDirectory = directory;
                    // The completion is kept and not called, which leaves the control in its
                    // choosing state until answer() or cancel() runs it.
                    owner->pending = std::move(done);
                }
                void cancel() override {
                    ++owner->cancelled;
                    // Cancelling reports "no folder" through the same completion, just like
                    // answer(std::nullopt).
                    if (auto done = std::move(owner->pending)) done(std::nullopt);
                }
            };
            return std::make_unique<Panel>(this);
        };
    }
    void answer(const std::optional<QString>& folder) {
        // The completion is moved out and the slot cleared before the call, so that a completion
        // which opens the next panel can store a new one without losing it.
        auto done = std::move(pending);
        pending = nullptr;
        // ASSERT_TRUE returns from this helper only; the calling test is marked as failed but runs
        // on.
        ASSERT_TRUE(done);
        done(folder);
    }
};

class AccessButtonTest : public ::testing::Test {
protected:
    QTemporaryDir home;
    // Points HOME at the temporary folder, so that the default folders resolve inside it. It needs
    // home's path and must therefore be declared after it.
    testsupport::ScopedEnv homeEnv{"HOME", home.path()};
    AppState state{false};
    FakePanels panels;
    int changes = 0;

    QString makeFolder(const QString& relative) {
        const QString path = home.filePath(relative);
        QDir().mkpath(path);
        return path;
    }
    // Buttons made here share state, the changes counter and panels. There is a single pending
    // slot, so with two buttons one choice has to be answered before the next begins.
    std::unique_ptr<ExternalResourceAccessButton> button(ExternalResourceKind kind = ExternalResourceKind::claudeFolder) {
        return std::make_unique<ExternalResourceAccessButton>(kind, state, [this] { ++changes; }, nullptr,
                                                              panels.factory());
    }
};

} // namespace

TEST(LogFolderAccess, ValidFoldersAndDefaults) {
    QTemporaryDir dir;
    QDir().mkpath(dir.filePath(".claude/projects"));
    QDir().mkpath(dir.filePath("codex-copy/sessions"));
    QDir().mkpath(dir.filePath("projects"));
    QDir().mkpath(dir.filePath("fake"));
    QFile(dir.filePath("fake/projects")).open(QIODevice::WriteOnly);  // a file, not a folder
    // What counts is the subfolder, not the folder's own name: "codex-copy" passes for Codex
    // because it holds sessions. For Claude a folder that is itself called projects passes too.
    // "fake" fails since its projects entry is a plain file.
    struct Case { QString folder; ExternalResourceKind kind; bool valid; } cases[] = {
        {dir.filePath(".claude"), ExternalResourceKind::claudeFolder, true},
        {dir.filePath("projects"), ExternalResourceKind::claudeFolder, true},
        {dir.filePath("codex-copy"), ExternalResourceKind::codexFolder, true},
        {dir.filePath("codex-copy"), ExternalResourceKind::claudeFolder, false},
        {dir.filePath("fake"), ExternalResourceKind::claudeFolder, false},
        {dir.filePath("fake"), ExternalResourceKind::codexFolder, false},
        {dir.filePath("missing"), ExternalResourceKind::claudeFolder, false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(isValidFolder(c.folder, c.kind), c.valid) << c.folder.toStdString();
    }
    EXPECT_EQ(defaultFolder(ExternalResourceKind::codexFolder, QStringLiteral("/home/u")), QStringLiteral("/home/u/.codex"));
    // From here on the default folder comes from HOME instead of an explicit argument.
    testsupport::ScopedEnv home("HOME", dir.path());
    EXPECT_EQ(defaultFolder(ExternalResourceKind::claudeFolder), dir.filePath(".claude"));
    // Opening: a working grant, a failing grant (falls back), no grant.
    EXPECT_EQ(openLogFolder(ExternalResourceKind::claudeFolder, makeFolderGrant(dir.filePath("projects"))).root,
              dir.filePath("projects"));
    // The granted folder does not exist, so the default one under HOME is opened instead, and the
    // source holds no access object.
    LogFolderSource fallback = openLogFolder(ExternalResourceKind::claudeFolder, makeFolderGrant(dir.filePath("gone")));
    EXPECT_EQ(fallback.root, dir.filePath(".claude"));
    EXPECT_EQ(fallback.access, nullptr);
}

TEST_F(AccessButtonTest, ChoosingAValidFolderStoresTheGrantAndName) {
    makeFolder(".claude/projects");
    // An earlier error is planted so that the check after the choice can show that a valid folder
    // clears it.
    state.setClaudeAccessError(QStringLiteral("old"));
    auto control = button();
    EXPECT_EQ(control->folderLabel()->toolTip(), QStringLiteral("Not selected"));
    EXPECT_TRUE(control->removeButton()->isHidden());
    EXPECT_EQ(control->chooseButton()->text(), QStringLiteral("Choose .claude folder\u2026"));

    control->beginChoosing();
    control->beginChoosing();  // a second press while choosing opens nothing
    EXPECT_EQ(panels.opened, 1);
    // The panel starts in the default folder for this kind, found through HOME.
    EXPECT_EQ(panels.lastDirectory, home.filePath(".claude"));
    EXPECT_TRUE(control->isChoosing());
    EXPECT_FALSE(control->chooseButton()->isEnabled());
    EXPECT_TRUE(control->chooseButton()->text().endsWith(QStringLiteral("Waiting for selection\u2026")));

    panels.answer(home.filePath(".claude"));
    EXPECT_FALSE(control->isChoosing());
    EXPECT_EQ(changes, 1);
    EXPECT_EQ(state.externalAccess().claudeBookmark, makeFolderGrant(home.filePath(".claude")));
    EXPECT_EQ(state.externalAccess().claudeFolderName, std::optional<QString>(QStringLiteral(".claude")));
    EXPECT_FALSE(state.claudeAccessError().has_value());
    // Storing one kind must leave the other kind's grant unset.
    EXPECT_FALSE(state.externalAccess().codexBookmark.has_value());
    EXPECT_EQ(control->folderLabel()->toolTip(), QStringLiteral(".claude"));
    EXPECT_FALSE(control->removeButton()->isHidden());
}

TEST_F(AccessButtonTest, ProjectsFolderItselfIsAccepted) {
    // The parent is deliberately not called .claude. The stored name is the last part of the
    // chosen path.
    const QString projects = makeFolder("elsewhere/projects");
    auto control = button();
    control->beginChoosing();
    panels.answer(projects);
    EXPECT_EQ(state.externalAccess().claudeFolderName, std::optional<QString>(QStringLiteral("projects")));
}

TEST_F(AccessButtonTest, InvalidFolderShowsTheErrorAndKeepsTheEarlierGrant) {
    makeFolder(".codex/sessions");
    auto control = button(ExternalResourceKind::codexFolder);
    control->beginChoosing();
    panels.answer(home.filePath(".codex"));
    // A copy of the first grant, compared after the failed choice to show that nothing was
    // overwritten.
    const auto grant = state.externalAccess().codexBookmark;
    ASSERT_TRUE(grant);

    control->beginChoosing();
    // The home folder has sessions only one level down, inside .codex; the check looks directly in
    // the chosen folder and so refuses it.
    panels.answer(home.path());
    EXPECT_EQ(control->errorText(), std::optional<QString>(QStringLiteral(
        "That folder doesn't contain Codex's logs (a \u201csessions\u201d folder). Choose the .codex folder in your home folder.")));
    EXPECT_FALSE(control->errorLabel()->isHidden());
    EXPECT_EQ(state.externalAccess().codexBookmark, grant);
    EXPECT_EQ(state.externalAccess().codexFolderName, std::optional<QString>(QStringLiteral(".codex")));
    // Still 1 from the first choice: a refused folder does not run the change callback.
    EXPECT_EQ(changes, 1);
    // A new choice clears the error; cancelling the panel stores nothing and says nothing.
    control->beginChoosing();
    EXPECT_FALSE(control->errorText().has_value());
    panels.answer(std::nullopt);
    EXPECT_FALSE(control->isChoosing());
    EXPECT_FALSE(control->errorText().has_value());
    EXPECT_EQ(state.externalAccess().codexBookmark, grant);
}

TEST_F(AccessButtonTest, RemoveForgetsOnlyThisKind) {
    makeFolder(".claude/projects");
    makeFolder(".codex/sessions");
    auto claude = button(ExternalResourceKind::claudeFolder);
    auto codex = button(ExternalResourceKind::codexFolder);
    claude->beginChoosing();
    panels.answer(home.filePath(".claude"));
    // The first choice is already answered here; starting this one earlier would replace its
    // completion in the shared panels.
    codex->beginChoosing();
    panels.answer(home.filePath(".codex"));
    state.setClaudeAccessError(QStringLiteral("denied"));
    // Both choices have raised the counter, so it is reset to count the removal alone.
    changes = 0;
    claude->removeAccess();
    EXPECT_EQ(changes, 1);
    EXPECT_FALSE(state.externalAccess().claudeBookmark.has_value());
    EXPECT_FALSE(state.externalAccess().claudeFolderName.has_value());
    EXPECT_FALSE(state.claudeAccessError().has_value());
    // The Codex grant has to survive, although both kinds are kept in the same access settings.
    EXPECT_TRUE(state.externalAccess().codexBookmark.has_value());
    EXPECT_TRUE(claude->removeButton()->isHidden());
}

TEST_F(AccessButtonTest, HidingDuringAChoiceDismissesThePanel) {
    makeFolder(".claude/projects");
    auto control = button();
    // Qt sends a hide event only to a widget that was visible, so without this call the later
    // hide() would go unnoticed.
    control->show();
    control->beginChoosing();
    control->hide();
    // The fake's cancel() also runs the completion with no folder, so the control leaves its
    // choosing state just as after a cancelled panel: no error, no grant and no change reported.
    EXPECT_EQ(panels.cancelled, 1);
    EXPECT_FALSE(control->isChoosing());
    EXPECT_FALSE(control->errorText().has_value());
    EXPECT_FALSE(state.externalAccess().claudeBookmark.has_value());
    EXPECT_EQ(changes, 0);
}
