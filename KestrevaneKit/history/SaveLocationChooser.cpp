/*
 * Wraps a Qt file dialog that opens without blocking. begin() sets up a new dialog, and its
 * finished signal delivers the result to the completion, with a path when accepted and with
 * nothing otherwise. cancel() rejects the dialog and so ends in that same handler.
 */
#include "history/SaveLocationChooser.h"

#include <QDir>
#include <QFileDialog>
#include <QPointer>
#include <QRegularExpression>
#include <QStandardPaths>

namespace kestrevane {

namespace {

class SaveFileDialog : public SaveLocationChooser {
public:
    ~SaveFileDialog() override
    {
        if (dialog_)
            dialog_->deleteLater();
    }

    void begin(QWidget* parent, const QString& defaultName, const QString& filter, Completion done) override
    {
        if (dialog_)
            dialog_->deleteLater();
        dialog_ = new QFileDialog(parent);
        dialog_->setAcceptMode(QFileDialog::AcceptSave);
        dialog_->setFileMode(QFileDialog::AnyFile);
        dialog_->setNameFilter(filter);
        // A name typed without the kind's suffix ("report") gets it ("report.csv"), before the
        // dialog asks about replacing a file of that name.
        static const QRegularExpression firstSuffix(QStringLiteral("\\(\\*\\.([A-Za-z0-9]+)"));
        dialog_->setDefaultSuffix(firstSuffix.match(filter).captured(1));
        QString folder = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
        // The documents folder may be unknown or not exist on disk; the home folder then takes its
        // place.
        if (folder.isEmpty() || !QDir(folder).exists())
            folder = QDir::homePath();
        dialog_->setDirectory(folder);
        dialog_->selectFile(defaultName);
        QObject::connect(dialog_, &QFileDialog::finished, dialog_, [dialog = dialog_.data(), done](int result) {
            std::optional<QString> path;
            // An accepted dialog without a selected file also completes with nothing.
            if (result == QDialog::Accepted && !dialog->selectedFiles().isEmpty())
                path = dialog->selectedFiles().first();
            done(path);
        });
        dialog_->open();
    }

    void cancel() override
    {
        if (dialog_)
            dialog_->reject();
    }

private:
    // Becomes null when Qt deletes the dialog together with its parent, so the destructor and
    // cancel() do not touch a dialog that is gone.
    QPointer<QFileDialog> dialog_;
};

} // namespace

std::unique_ptr<SaveLocationChooser> makeSaveFileDialog() { return std::make_unique<SaveFileDialog>(); }

} // namespace kestrevane
