#pragma once
// Gives each standard file dialog the application opens the colours of the current appearance as
// it is shown (Qt draws those dialogs with its own widgets, light unless told otherwise).
#include <QObject>

namespace kestrevane {

class AppState;

class DialogAppearance : public QObject {
    Q_OBJECT
public:
    // Watches the application's windows as they are shown; lives as long as `parent`.
    DialogAppearance(const AppState& state, QObject* parent);
    ~DialogAppearance() override;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    const AppState& state_;
};

} // namespace kestrevane
