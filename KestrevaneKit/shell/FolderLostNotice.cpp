/*
 * Builds a non-modal warning box that closes on the user's click or on a timer, and both ways end
 * in the dialog's finished signal, which runs the callback.
 */
#include "shell/FolderLostNotice.h"

#include "shell/ShellTexts.h"
#include "shell/WindowTexts.h"

#include <QMessageBox>
#include <QTimer>

namespace kestrevane {

QMessageBox* showFolderLostNotice(const QString& why, std::function<void()> done, int shownMs) {
    auto* box = new QMessageBox;
    box->setAttribute(Qt::WA_DeleteOnClose);
    box->setIcon(QMessageBox::Warning);
    box->setWindowTitle(windowtexts::appName());
    box->setWindowRole(QStringLiteral("folder-lost"));  // for scripts and end-to-end tests
    box->setText(QString::fromUtf8(shelltexts::folderLostTitle));
    QString reason = why;
    // Indexing needs a first character; "disk full" is shown as "Disk full."
    if (!reason.isEmpty()) {
        reason[0] = reason[0].toUpper();
    }
    box->setInformativeText(QString::fromUtf8(shelltexts::folderLostMessage) + QStringLiteral("\n\n") + reason + QLatin1Char('.'));
    box->setStandardButtons(QMessageBox::Ok);
    box->setWindowModality(Qt::NonModal);
    box->setWindowFlag(Qt::WindowStaysOnTopHint);
    QObject::connect(box, &QDialog::finished, box, [done = std::move(done)] { done(); });
    // With the box as context, the timer is dropped if the box is deleted first.
    QTimer::singleShot(shownMs, box, [box] { box->done(QMessageBox::Ok); });
    box->show();
    box->raise();
    return box;
}

}  // namespace kestrevane
