#pragma once
// Gives every dialog the application opens (the standard file dialogs, the message boxes, the
// sheets) the colours of the current appearance as it is shown: Qt draws the standard ones with
// its own widgets, light unless told otherwise. The one place that applies the dialog palette.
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
