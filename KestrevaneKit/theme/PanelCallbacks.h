#pragma once
// The actions a panel's content can take; the controller supplies them, each doing nothing once
// the controller is gone.
#include "core/ModuleID.h"

#include <functional>

namespace kestrevane {

struct PanelCallbacks {
    std::function<void()> openSettings = [] {};
    std::function<void()> openHistory = [] {};
    std::function<void()> quit = [] {};
    std::function<void()> onClose = [] {};
    std::function<void(ModuleID)> onNavigate = [](ModuleID) {};
    std::function<void()> onPlayPause = [] {};
    std::function<void()> onNext = [] {};
    std::function<void()> onPrev = [] {};
    std::function<void(double)> onSetVolume = [](double) {};
    std::function<void()> onAbout = [] {};
    std::function<void()> onCheckUpdates = [] {};
    // The content now shows another part of itself (a tab): the panel takes the size a fresh
    // opening would give it, smaller or larger.
    std::function<void()> onContentReshaped = [] {};
};

} // namespace kestrevane
