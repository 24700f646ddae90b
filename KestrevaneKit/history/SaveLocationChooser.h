#pragma once
// Where an export goes: a save chooser shown without blocking (the desktop's file dialog in the
// application, a fake in tests).
#include <QString>

#include <functional>
#include <memory>
#include <optional>

class QWidget;

namespace kestrevane {

class SaveLocationChooser {
public:
    using Completion = std::function<void(std::optional<QString>)>;
    virtual ~SaveLocationChooser() = default;
    // Shows the chooser with `defaultName` and a filter of one type ("CSV (*.csv)"); calls `done`
    // once with the chosen path (given the filter's suffix when the name has none), or nothing
    // when the user cancels or cancel() is called.
    virtual void begin(QWidget* parent, const QString& defaultName, const QString& filter, Completion done) = 0;
    // Dismisses a shown chooser (it then completes with nothing).
    virtual void cancel() = 0;
};

// A non-modal save dialog that asks before replacing a file.
std::unique_ptr<SaveLocationChooser> makeSaveFileDialog();

} // namespace kestrevane
