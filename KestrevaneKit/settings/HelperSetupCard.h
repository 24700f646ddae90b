#pragma once
// The card that offers the helper download while the helper is neither built in nor connected.
// No page of this edition shows it (the status is always built in); a host that needs it shows it
// for checking, reconnecting, not connected and incompatible.
#include "core/HelperStatus.h"

#include <QUrl>
#include <QWidget>

#include <functional>
#include <optional>

class QLabel;

namespace kestrevane {

class AppState;
class SmallSpinner;

struct HelperSetupTexts {
    QString title;
    QString body;
    friend bool operator==(const HelperSetupTexts&, const HelperSetupTexts&) = default;
};
// Checking and reconnecting count as connecting.
bool helperSetupConnecting(HelperConnectionState state);
HelperSetupTexts helperSetupTexts(HelperConnectionState state);
// The download button shows when not connecting and an address is given.
bool helperSetupShowsButton(HelperConnectionState state, const std::optional<QUrl>& downloadAddress);

class HelperSetupCard : public QWidget {
    Q_OBJECT
public:
    // The card takes its colours and face from the state, not from its surroundings; `open` hands
    // the address to the desktop.
    HelperSetupCard(AppState& state, HelperConnectionState helperState, std::optional<QUrl> downloadAddress,
                    std::function<void(const QUrl&)> open, QWidget* parent = nullptr);
    QLabel* title() const { return title_; }
    QLabel* body() const { return body_; }
    QWidget* button() const { return button_; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    AppState& state_;
    QLabel* title_;
    QLabel* body_;
    QWidget* button_ = nullptr;
};

}  // namespace kestrevane
