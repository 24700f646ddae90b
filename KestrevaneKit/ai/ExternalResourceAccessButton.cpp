/*
 * Takes a folder choice from the click to a stored grant and shows its state in a row of widgets.
 * A click numbers the new choice, creates a panel and hands it a completion; the answer returns
 * through handleSelection, which checks the folder, stores grant and name in AppState and then
 * reports the change. Ending a choice raises the selection number, so a late completion carries an
 * old number and is dropped. The row is redrawn by refresh from the choosing flag, the error text
 * and AppState, so a change to one of these needs a refresh after it.
 */
#include "ai/ExternalResourceAccessButton.h"

#include "ai/AITexts.h"
#include "core/AppState.h"
#include "core/SecurityScopedResource.h"

#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

namespace kestrevane {

namespace {

// Wraps a QFileDialog owned by the parent widget. The QPointer turns null when the parent deletes
// the dialog first, hence the checks before each later use.
class FolderDialogPanel : public FolderChooserPanel {
public:
    ~FolderDialogPanel() override {
        if (dialog_) {
            // Deferred because the panel can be destroyed while the dialog is still delivering its
            // finished signal.
            dialog_->deleteLater();
        }
    }

    void begin(QWidget* parent, const QString& directory, const QString& message, Completion done) override {
        dialog_ = new QFileDialog(parent);
        dialog_->setFileMode(QFileDialog::Directory);
        dialog_->setOption(QFileDialog::ShowDirsOnly, true);
        // Hidden is needed for folders whose names start with a dot, such as .claude, to be
        // listed.
        dialog_->setFilter(QDir::AllDirs | QDir::Hidden | QDir::NoDotAndDotDot);
        dialog_->setWindowTitle(message);
        dialog_->setLabelText(QFileDialog::Accept, aitexts::choosePrompt());
        dialog_->setDirectory(directory);
        // finished comes for accepting and rejecting alike, so one handler covers both answers. It
        // captures the dialog and the completion but not the panel, so it doesn't depend on the
        // panel still existing.
        QObject::connect(dialog_, &QFileDialog::finished, dialog_, [dialog = dialog_.data(), done](int result) {
            std::optional<QString> folder;
            if (result == QDialog::Accepted && !dialog->selectedFiles().isEmpty()) {
                folder = dialog->selectedFiles().first();
            }
            done(folder);
        });
        // open() returns at once; the answer arrives later through finished.
        dialog_->open();
    }

    void cancel() override {
        if (dialog_) {
            // reject() emits finished with a rejected result, so the completion runs with no
            // folder, possibly before this call returns.
            dialog_->reject();
        }
    }

private:
    QPointer<QFileDialog> dialog_;
};

// A kind other than claudeFolder gets the Codex text; the helpers below and the AppState look-ups
// split the same way, so a third kind would need a change in each.
QString buttonTitle(ExternalResourceKind kind) {
    return kind == ExternalResourceKind::claudeFolder ? aitexts::chooseClaudeFolder() : aitexts::chooseCodexFolder();
}

QString panelMessage(ExternalResourceKind kind) {
    return kind == ExternalResourceKind::claudeFolder ? aitexts::chooseClaudeMessage() : aitexts::chooseCodexMessage();
}

QString invalidFolderText(ExternalResourceKind kind) {
    return kind == ExternalResourceKind::claudeFolder ? aitexts::claudeFolderInvalid() : aitexts::codexFolderInvalid();
}

// Keeps the alpha channel in the style sheet: red at alpha 128 becomes #80ff0000.
QString colorName(const QColor& color) { return color.name(QColor::HexArgb); }

} // namespace

std::unique_ptr<FolderChooserPanel> makeFolderDialogPanel() { return std::make_unique<FolderDialogPanel>(); }

ExternalResourceAccessButton::ExternalResourceAccessButton(ExternalResourceKind kind, AppState& appState,
                                                           std::function<void()> onAccessChanged, QWidget* parent,
                                                           PanelFactory panelFactory)
    : QWidget(parent), kind_(kind), appState_(&appState), onAccessChanged_(std::move(onAccessChanged)),
      panelFactory_(std::move(panelFactory)) {
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(6);
    auto* row = new QHBoxLayout;
    row->setSpacing(8);
    column->addLayout(row);

    chooseButton_ = new QPushButton(this);
    chooseButton_->setFlat(true);
    chooseButton_->setCursor(Qt::PointingHandCursor);
    progress_ = new QProgressBar(chooseButton_);
    // An empty range makes the bar a busy indicator without a percentage.
    progress_->setRange(0, 0);
    progress_->setFixedSize(12, 12);
    progress_->setTextVisible(false);
    auto* buttonRow = new QHBoxLayout(chooseButton_);
    buttonRow->setContentsMargins(10, 6, 10, 6);
    buttonRow->setSpacing(6);
    buttonRow->addWidget(progress_);
    buttonRow->addStretch(1);
    row->addWidget(chooseButton_);

    folderLabel_ = new QLabel(this);
    // Folder names are shown literally; a name containing tags is not rendered as rich text.
    folderLabel_->setTextFormat(Qt::PlainText);
    row->addWidget(folderLabel_, 1);
    row->addSpacing(4);

    removeButton_ = new QPushButton(aitexts::remove(), this);
    removeButton_->setFlat(true);
    removeButton_->setCursor(Qt::PointingHandCursor);
    row->addWidget(removeButton_);

    errorLabel_ = new QLabel(this);
    errorLabel_->setWordWrap(true);
    errorLabel_->setTextFormat(Qt::PlainText);
    column->addWidget(errorLabel_);

    connect(chooseButton_, &QPushButton::clicked, this, [this] { beginChoosing(); });
    connect(removeButton_, &QPushButton::clicked, this, [this] { removeAccess(); });
    connect(&appState, &AppState::externalAccessChanged, this, [this] { refresh(); });
    // Comes last because it styles every child widget and runs the first refresh.
    setEnvironment(ViewEnvironment{});
}

ExternalResourceAccessButton::~ExternalResourceAccessButton() { cancelSelection(); }

void ExternalResourceAccessButton::setEnvironment(const ViewEnvironment& environment) {
    environment_ = environment;
    const Theme& t = environment.theme;
    chooseButton_->setFont(environment.fonts.label(10.5, QFont::DemiBold));
    chooseButton_->setStyleSheet(QStringLiteral("QPushButton { background: %1; border: 1px solid %2; border-radius: 12px;"
                                                " color: %3; padding: 6px 10px; text-align: left; }")
                                     .arg(colorName(t.tile), colorName(t.hair), colorName(t.text)));
    folderLabel_->setFont(environment.fonts.figure(10.5));
    folderLabel_->setStyleSheet(QStringLiteral("color: %1;").arg(colorName(t.sub)));
    removeButton_->setFont(environment.fonts.label(10.5, QFont::Medium));
    removeButton_->setStyleSheet(
        QStringLiteral("QPushButton { color: %1; border: none; background: transparent; }").arg(colorName(t.warn)));
    errorLabel_->setFont(environment.fonts.label(10));
    errorLabel_->setStyleSheet(QStringLiteral("color: %1;").arg(colorName(t.bad)));
    // The name is elided with the label's font metrics, so this must follow the font changes
    // above.
    refresh();
}

std::optional<QByteArray> ExternalResourceAccessButton::storedGrant() const {
    if (!appState_) return std::nullopt;
    const ExternalAccessConfig& access = appState_->externalAccess();
    return kind_ == ExternalResourceKind::claudeFolder ? access.claudeBookmark : access.codexBookmark;
}

std::optional<QString> ExternalResourceAccessButton::storedFolderName() const {
    if (!appState_) return std::nullopt;
    const ExternalAccessConfig& access = appState_->externalAccess();
    return kind_ == ExternalResourceKind::claudeFolder ? access.claudeFolderName : access.codexFolderName;
}

void ExternalResourceAccessButton::refresh() {
    const QString title = isChoosing_ ? aitexts::waitingForSelection() : buttonTitle(kind_);
    // The title sits after the progress indicator, which shows only while choosing.
    chooseButton_->setText(isChoosing_ ? QStringLiteral("      ") + title : title);
    progress_->setVisible(isChoosing_);
    chooseButton_->setEnabled(!isChoosing_);
    const QString name = storedFolderName().value_or(aitexts::notSelected());
    folderLabel_->setToolTip(name);
    // Elides to the label's width but to no less than 40 pixels: a width of 0 before layout gives
    // 40, a width of 200 stays 200. The tooltip keeps the full name.
    folderLabel_->setText(folderLabel_->fontMetrics().elidedText(name, Qt::ElideMiddle,
                                                                  std::max(folderLabel_->width(), 40)));
    removeButton_->setVisible(storedGrant().has_value());
    removeButton_->setEnabled(!isChoosing_);
    errorLabel_->setVisible(errorText_.has_value());
    errorLabel_->setText(errorText_.value_or(QString()));
}

void ExternalResourceAccessButton::beginChoosing() {
    if (isChoosing_) {
        return;
    }
    errorText_.reset();
    isChoosing_ = true;
    // If this choice gets number 1, cancelling it moves the counter to 2, and its completion,
    // still holding 1, does nothing.
    const quint64 selection = ++selection_;
    refresh();
    selectionPanel_ = panelFactory_();
    QPointer<ExternalResourceAccessButton> self(this);
    selectionPanel_->begin(this, defaultFolder(kind_), panelMessage(kind_),
                           [self, selection](std::optional<QString> folder) {
                               // The widget may be gone by the time the answer arrives, so self is
                               // tested before the number is read.
                               if (self && self->selection_ == selection) {
                                   self->handleSelection(folder);
                               }
                           });
}

void ExternalResourceAccessButton::handleSelection(const std::optional<QString>& folder) {
    // The panel is finished; drop it once its completion has returned.
    if (selectionPanel_) {
        std::shared_ptr<FolderChooserPanel> finished(std::move(selectionPanel_));
        QTimer::singleShot(0, this, [finished] {});
    }
    // The answer is used up: a second completion from the same panel no longer matches.
    ++selection_;
    // Without a folder, or with no choice running, a grant stored earlier stays as it is. The same
    // holds for an invalid folder below, which only sets the error text.
    if (!isChoosing_ || !folder) {
        isChoosing_ = false;
        refresh();
        return;
    }
    if (!isValidFolder(*folder, kind_)) {
        errorText_ = invalidFolderText(kind_);
    } else {
        storeAccess(makeFolderGrant(*folder), *folder);
        if (onAccessChanged_) {
            onAccessChanged_();
        }
    }
    // Cleared only after storing and reporting, so a beginChoosing call made from the callback
    // returns without effect.
    isChoosing_ = false;
    refresh();
}

void ExternalResourceAccessButton::storeAccess(const QByteArray& grant, const QString& folder) {
    if (!appState_) {
        return;
    }
    const bool claude = kind_ == ExternalResourceKind::claudeFolder;
    const std::optional<QString>& error = claude ? appState_->claudeAccessError() : appState_->codexAccessError();
    if (error) {
        claude ? appState_->setClaudeAccessError(std::nullopt) : appState_->setCodexAccessError(std::nullopt);
    }
    // cleanPath drops a trailing slash, which would leave fileName() empty: "/data/.claude/" gives
    // ".claude".
    const QString name = QFileInfo(QDir::cleanPath(folder)).fileName();
    appState_->modifyExternalAccess([&](ExternalAccessConfig& a) { (claude ? a.claudeBookmark : a.codexBookmark) = grant; });
    appState_->modifyExternalAccess([&](ExternalAccessConfig& a) { (claude ? a.claudeFolderName : a.codexFolderName) = name; });
}

// Refreshes and reports even when nothing was stored. A running choice is not ended here; the
// Remove button is disabled meanwhile.
void ExternalResourceAccessButton::removeAccess() {
    errorText_.reset();
    if (appState_) {
        const bool claude = kind_ == ExternalResourceKind::claudeFolder;
        const std::optional<QString>& error = claude ? appState_->claudeAccessError() : appState_->codexAccessError();
        if (error) {
            claude ? appState_->setClaudeAccessError(std::nullopt) : appState_->setCodexAccessError(std::nullopt);
        }
        appState_->modifyExternalAccess([&](ExternalAccessConfig& a) { (claude ? a.claudeBookmark : a.codexBookmark).reset(); });
        appState_->modifyExternalAccess([&](ExternalAccessConfig& a) { (claude ? a.claudeFolderName : a.codexFolderName).reset(); });
    }
    refresh();
    if (onAccessChanged_) {
        onAccessChanged_();
    }
}

void ExternalResourceAccessButton::cancelSelection() {
    ++selection_;  // the running choice's answer is ignored from now on
    // Moved into a local first, so the member is already empty if cancel() completes at once; the
    // panel is destroyed when this block ends.
    if (std::unique_ptr<FolderChooserPanel> panel = std::move(selectionPanel_)) {
        panel->cancel();
    }
    if (isChoosing_) {
        isChoosing_ = false;
        refresh();
    }
}

// A choice doesn't outlive the row's visibility; hiding a parent ends it too.
void ExternalResourceAccessButton::hideEvent(QHideEvent* event) {
    cancelSelection();
    QWidget::hideEvent(event);
}

void ExternalResourceAccessButton::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    // The elided name depends on the label's width, so it is cut again after a resize.
    refresh();
}

} // namespace kestrevane
