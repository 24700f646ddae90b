#pragma once
// What a copy whose data folder another copy took shows before it quits: a notice on screen that
// says so and why, shown for `shownMs` or until it is dismissed, whichever comes first; then `done`.
#include <QString>

#include <functional>

class QMessageBox;

namespace kestrevane {

inline constexpr int kFolderLostNoticeMs = 3000;

// Shows the notice (it deletes itself once closed) and calls `done` once, as it closes.
QMessageBox* showFolderLostNotice(const QString& why, std::function<void()> done, int shownMs = kFolderLostNoticeMs);

}  // namespace kestrevane
