#pragma once
// The choices the alert settings page offers and their labels.
#include <QString>
#include <array>

namespace kestrevane {

// Minutes between two alerts of the same kind.
inline constexpr std::array<int, 6> cooldownOptions{1, 5, 15, 30, 60, 120};
// How long a condition must hold, in seconds.
inline constexpr std::array<int, 6> durationOptions{0, 10, 30, 60, 120, 300};
// The threshold stepper's step, in the kind's unit.
inline constexpr double thresholdStep = 5;

// "30 min".
QString cooldownLabel(int minutes);
// "Immediately", "10 seconds", "1 min", "5 min" (whole minutes from 60 s on).
QString durationLabel(int seconds);
// "00:00" … "23:00", whatever the locale's clock.
QString hourLabel(int hour);

// The index of `value` among `options`, or -1 when it is none of them (a hand-edited file).
template <std::size_t N>
int optionIndex(const std::array<int, N>& options, double value) {
    for (std::size_t i = 0; i < N; ++i) {
        if (options[i] == value) {
            return static_cast<int>(i);
        }
    }
    return -1;
}

} // namespace kestrevane
