#pragma once
// The card that explains where helper-sourced readings come from, shows the helper's connection
// state and links to its download page. This edition samples every reading itself, so the
// panel host never asks for it (`helperRequired` is false); it is kept for an edition that
// ships the helper separately.
#include "core/HelperStatus.h"
#include "core/ModuleID.h"
#include "theme/ViewEnvironment.h"

#include <QUrl>
#include <QWidget>

#include <functional>
#include <optional>

class QLabel;
class QPushButton;

namespace kestrevane {

// Whether this edition ships the helper separately (it does not: the readings are built in).
inline constexpr bool editionRequiresHelper = false;

class HelperSetupNotice : public QWidget {
    Q_OBJECT
public:
    using OpenAddress = std::function<void(const QUrl&)>;

    HelperSetupNotice(const HelperStatus& status, std::optional<QUrl> downloadURL, const ViewEnvironment& environment,
                      OpenAddress openAddress = {}, QWidget* parent = nullptr);

    // True exactly when the helper is required, the module reads from it and the helper is
    // neither built in nor connected.
    static bool isNeeded(ModuleID module, HelperConnectionState state, bool helperRequired);

    void setStatus(const HelperStatus& status);

    // For tests: the texts shown and whether the spinner and the link are there.
    QString titleText() const;
    QString bodyText() const;
    bool showsSpinner() const;
    bool showsLink() const;
    QString footerText() const;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void apply();

    HelperStatus status_;
    std::optional<QUrl> downloadURL_;
    ViewEnvironment environment_;
    OpenAddress openAddress_;
    QWidget* spinner_;
    QLabel* title_;
    QLabel* body_;
    QPushButton* link_;
    QLabel* noLink_;
};

} // namespace kestrevane
