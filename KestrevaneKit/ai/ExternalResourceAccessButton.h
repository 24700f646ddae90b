#pragma once
// The control that lets the user choose the .claude or .codex folder for the AI readers: a button
// that opens a folder chooser at the expected place, checks that the folder holds the tool's logs
// and stores a grant of it (with its name) in AppState::externalAccess; a Remove button forgets
// the grant. The chooser is injectable so tests need no real dialog.
#include "ai/LogFolderAccess.h"
#include "theme/ViewEnvironment.h"

#include <QPointer>
#include <QWidget>
#include <functional>
#include <memory>
#include <optional>

class QLabel;
class QProgressBar;
class QPushButton;

namespace kestrevane {

class AppState;

// A folder chooser shown without blocking.
class FolderChooserPanel {
public:
    using Completion = std::function<void(std::optional<QString>)>;
    virtual ~FolderChooserPanel() = default;
    // Shows the chooser at `directory`; calls `done` once with the chosen folder, or nothing when
    // the user cancels or cancel() is called.
    virtual void begin(QWidget* parent, const QString& directory, const QString& message, Completion done) = 0;
    // Dismisses a shown chooser (it then completes with nothing).
    virtual void cancel() = 0;
};

// The desktop's folder dialog (hidden files shown, "Choose" as its accept button).
std::unique_ptr<FolderChooserPanel> makeFolderDialogPanel();

class ExternalResourceAccessButton : public QWidget, public EnvironmentAware {
    Q_OBJECT
public:
    using PanelFactory = std::function<std::unique_ptr<FolderChooserPanel>()>;

    ExternalResourceAccessButton(ExternalResourceKind kind, AppState& appState, std::function<void()> onAccessChanged,
                                 QWidget* parent = nullptr, PanelFactory panelFactory = makeFolderDialogPanel);
    ~ExternalResourceAccessButton() override;

    void setEnvironment(const ViewEnvironment& environment) override;

    // Opens the chooser unless a choice is in progress.
    void beginChoosing();
    // The chooser's answer.
    void handleSelection(const std::optional<QString>& folder);
    // Stores a grant and the folder's name for this kind, clearing its access error.
    void storeAccess(const QByteArray& grant, const QString& folder);
    // Forgets this kind's grant and name, clears its access error and reports the change.
    void removeAccess();
    // Ends a choice in progress without storing anything.
    void cancelSelection();

    bool isChoosing() const { return isChoosing_; }
    const std::optional<QString>& errorText() const { return errorText_; }

    // For tests and accessibility: the parts of the row.
    QPushButton* chooseButton() const { return chooseButton_; }
    QPushButton* removeButton() const { return removeButton_; }
    QLabel* folderLabel() const { return folderLabel_; }
    QLabel* errorLabel() const { return errorLabel_; }

protected:
    void hideEvent(QHideEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void refresh();
    std::optional<QByteArray> storedGrant() const;
    std::optional<QString> storedFolderName() const;

    ExternalResourceKind kind_;
    QPointer<AppState> appState_;
    std::function<void()> onAccessChanged_;
    PanelFactory panelFactory_;
    ViewEnvironment environment_;
    bool isChoosing_ = false;
    std::optional<QString> errorText_;
    std::unique_ptr<FolderChooserPanel> selectionPanel_;
    quint64 selection_ = 0;  // identifies the running choice; a cancelled one is ignored

    QPushButton* chooseButton_ = nullptr;
    QProgressBar* progress_ = nullptr;
    QLabel* folderLabel_ = nullptr;
    QPushButton* removeButton_ = nullptr;
    QLabel* errorLabel_ = nullptr;
};

} // namespace kestrevane
