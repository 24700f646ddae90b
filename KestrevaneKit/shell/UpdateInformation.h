#pragma once
// "Check for Updates…": the application never checks over the network. It shows an alert with
// the installed version and build and, when the product page address exists, offers to open it.
// The alert goes through a presenter, so tests answer it without a modal loop.
#include "core/BundleInfo.h"
#include "core/DistributionChannel.h"
#include "shell/SupportContact.h"

#include <QString>
#include <QStringList>
#include <QUrl>

#include <optional>

namespace kestrevane {

class AddressOpener;

struct UpdateInformationText {
    QString title;
    QString message;
    friend bool operator==(const UpdateInformationText&, const UpdateInformationText&) = default;
};

// The alert's title and message for a channel, version and build. Every build of this edition is
// distributed directly, so both channels read as the direct one.
UpdateInformationText updateInformationText(DistributionChannel channel, const QString& version,
                                            const std::optional<QString>& build);

// Shows an informational alert and waits for an answer.
class UpdateInformationPresenter {
public:
    virtual ~UpdateInformationPresenter() = default;
    // `buttons` from left to right, the first the default; returns the index of the button
    // pressed, or -1 when the alert was dismissed otherwise.
    virtual int present(const QString& title, const QString& message, const QStringList& buttons) = 0;
};

// A modal QMessageBox, raised and activated so it is seen above other applications.
class AlertUpdateInformationPresenter : public UpdateInformationPresenter {
public:
    int present(const QString& title, const QString& message, const QStringList& buttons) override;
};

// Shows the alert for the direct channel; "Open Website" opens `productPage` once, any other
// answer does nothing.
void showUpdateInformation(UpdateInformationPresenter& presenter, AddressOpener& opener,
                           const BundleInfo& info = BundleInfo::main(),
                           std::optional<QUrl> productPage = productPageAddress());

} // namespace kestrevane
