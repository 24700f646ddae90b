/*
 * Builds the alert's text from the bundle's version and build, shows it through the presenter and
 * acts on the index that comes back. The button list and that index belong together: position 0 is
 * the website button only when a page address was given.
 */
#include "shell/UpdateInformation.h"

#include "core/AddressOpener.h"
#include "shell/WindowTexts.h"

#include <QMessageBox>
#include <QPushButton>

#include <vector>

namespace kestrevane {

UpdateInformationText updateInformationText(DistributionChannel, const QString& version,
                                            const std::optional<QString>& build) {
    return {windowtexts::updateTitleDirect(), windowtexts::updateMessageDirect(version, build)};
}

int AlertUpdateInformationPresenter::present(const QString& title, const QString& message, const QStringList& buttons) {
    QMessageBox box;
    box.setIcon(QMessageBox::Information);
    box.setWindowTitle(windowtexts::appName());
    box.setText(title);
    box.setInformativeText(message);
    std::vector<QAbstractButton*> added;
    for (const QString& text : buttons) {
        added.push_back(box.addButton(text, added.empty() ? QMessageBox::AcceptRole : QMessageBox::RejectRole));
    }
    if (!added.empty()) {
        box.setDefaultButton(static_cast<QPushButton*>(added.front()));
    }
    box.setWindowFlag(Qt::WindowStaysOnTopHint);
    box.show();
    box.raise();
    box.activateWindow();
    box.exec();
    // The pressed button is matched by pointer to recover its position in the caller's list, since
    // custom buttons have no standard button value to return. No match means the alert was
    // dismissed without one.
    for (std::size_t i = 0; i < added.size(); ++i) {
        if (box.clickedButton() == added[i]) {
            return static_cast<int>(i);
        }
    }
    return -1;
}

void showUpdateInformation(UpdateInformationPresenter& presenter, AddressOpener& opener, const BundleInfo& info,
                           std::optional<QUrl> page) {
    const UpdateInformationText text =
        updateInformationText(DistributionChannel::direct, bundleVersion(info), bundleBuild(info));
    const QStringList buttons = page ? QStringList{windowtexts::updateOpenWebsite(), windowtexts::updateClose()}
                                     : QStringList{windowtexts::ok()};
    const int answer = presenter.present(text.title, text.message, buttons);
    // Index 0 is also what the lone OK button returns, so the page has to be tested as well.
    if (answer == 0 && page) {
        opener.open(*page);
    }
}

} // namespace kestrevane
