#pragma once
// The batteries of connected peripherals (keyboards, mice, headsets, game pads …) from UPower,
// read off the main thread every 30 s while the battery or dashboard panel is open and every
// 300 s otherwise, published as the store's `peripherals` list.
#include "core/PeripheralBattery.h"
#include "core/Sampler.h"
#include "platform/UPowerClient.h"

#include <QObject>
#include <functional>
#include <optional>
#include <vector>

namespace kestrevane {

class PeripheralBatterySampler : public QObject, public Sampler {
    Q_OBJECT
public:
    // Where the devices come from; called on a worker thread. Absent = UPower unreachable.
    using Source = std::function<std::optional<std::vector<platform::UPowerDevice>>()>;

    // The default source asks UPower on the system bus, with a 10 s limit for the whole read.
    explicit PeripheralBatterySampler(Source source = {}, QObject* parent = nullptr);

    std::vector<ModuleID> modules() const override { return {ModuleID::bat}; }
    void sample(MetricStore& store) override;

    bool reading() const { return reading_; }

    // One UPower device as a peripheral; absent for the machine's own battery and line power,
    // a device without a name or without a level in 0...100, or one marked not present.
    static std::optional<PeripheralBattery> fromUPower(const platform::UPowerDevice& device);
    // The kind from a device name alone: trackpad, keyboard, mouse words; AirPods and Beats
    // are headphones; anything else other.
    static PeripheralBattery::Kind kindFromName(const QString& name);
    // Drops repeats (same address, else the same name ignoring case and diacritics; the first
    // stays), then sorts by kind and by name in the locale's case-insensitive order.
    static std::vector<PeripheralBattery> mergeAndSort(const std::vector<PeripheralBattery>& devices);
    // The whole read: devices -> published list (empty when UPower is unreachable).
    static std::vector<PeripheralBattery> listFrom(const std::optional<std::vector<platform::UPowerDevice>>& devices);

private:
    Source source_;
    std::optional<double> lastRead_; // monotonic seconds of the store's tick
    bool reading_ = false;
};

} // namespace kestrevane
