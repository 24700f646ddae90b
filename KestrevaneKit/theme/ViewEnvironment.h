#pragma once
// What every themed view reads from its host: theme, fonts and the accessibility settings.
#include "core/Theme.h"
#include "theme/Fonts.h"

class QWidget;

namespace kestrevane {

struct ViewEnvironment {
    Theme theme = Theme::environmentDefault();
    Fonts fonts;
    bool reduceMotion = false;
    bool reduceTransparency = false;

    bool isDark() const { return theme.appearance != Appearance::light; }

    friend bool operator==(const ViewEnvironment&, const ViewEnvironment&) = default;
};

// Implemented by the shared views: takes a new environment and repaints.
class EnvironmentAware {
public:
    virtual ~EnvironmentAware() = default;
    virtual void setEnvironment(const ViewEnvironment& environment) = 0;
};

// Hands `environment` to `root` and to every descendant that takes one.
void propagateEnvironment(QWidget* root, const ViewEnvironment& environment);

} // namespace kestrevane
