#pragma once
// The battery and power reading of the module `bat`, from /sys/class/power_supply: charge,
// charging state and times, health, cycle count, temperature, the power flowing into or out of
// the battery and the external adapter's figures.
#include "core/BatterySnapshot.h"
#include "core/Sampler.h"
#include "samplers/AbsentDeviceLook.h"
#include "platform/PowerSupplyReader.h"

#include <QObject>
#include <vector>

namespace kestrevane {

class BatterySampler : public QObject, public Sampler {
    Q_OBJECT
public:
    explicit BatterySampler(QString sysRoot = QStringLiteral("/sys"), QObject* parent = nullptr);

    std::vector<ModuleID> modules() const override { return {ModuleID::bat}; }

    // Starts a read on a worker when none is running; its result is published on the main
    // thread when it arrives (snapshot and history points, once per read). The first read is
    // waited for, at most a second, and published before this returns when it comes in time.
    // While the last read found no internal battery, reads are `AbsentDeviceLook::interval`
    // seconds apart.
    void sample(MetricStore& store) override;

    // The reading of a set of supplies (pure; what a read computes).
    static BatterySnapshot snapshotFrom(const std::vector<platform::PowerSupply>& supplies);

    bool readInFlight() const { return readInFlight_; }

private:
    void apply(MetricStore& store, const BatterySnapshot& snapshot);

    QString sysRoot_;
    bool readInFlight_ = false;
    bool firstReadStarted_ = false;
    AbsentDeviceLook absent_;
};

} // namespace kestrevane
