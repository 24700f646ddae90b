#pragma once
// Temperatures, fans, power and voltages of the module `sen`. The sampler opens the sensor key
// layer once, finds out in a background discovery which keys this machine answers, reads them
// in a background pass every second tick, reads the drives' temperatures every 10 s (external
// drives every 60 s), and publishes one SensorsSnapshot per tick with the thermal-pressure word
// of the thermal zones. Every cadence and the 10 s hold of a sensor's last good value run on
// the monotonic clock.
#include "core/Clock.h"
#include "core/Sampler.h"
#include "core/SensorsSnapshot.h"
#include "platform/ThermalZoneReader.h"
#include "samplers/DriveTemperatures.h"
#include "samplers/SMCConnection.h"
#include "samplers/SensorCatalogue.h"

#include <QObject>
#include <atomic>
#include <map>
#include <memory>
#include <optional>
#include <vector>

namespace kestrevane {

class SensorsSampler : public QObject, public Sampler {
    Q_OBJECT
public:
    struct NamedSensor {
        SensorCatalog::Key key;
        uint32_t code = 0;
        smc::KeyInfo info;
    };
    struct TempSensor {
        uint32_t key = 0;
        QString name;   // the four-character key
        QString prefix; // its first two characters
        smc::KeyInfo info;
    };
    struct FanSensor {
        uint32_t key = 0; // "F<n>Ac"
        smc::KeyInfo info;
        std::optional<double> maximumRPM;
    };
    struct Discovery {
        std::vector<NamedSensor> named;
        std::vector<TempSensor> temps;
        std::vector<FanSensor> fans;
        int count = 0;
    };
    struct Pass {
        std::vector<std::pair<SensorCatalog::Key, std::optional<double>>> named;
        std::vector<double> cpu;
        std::vector<double> gpu;
        std::vector<double> ssd;
        std::optional<double> wifi;
        std::vector<int> fanRPMs;
    };
    enum class TempClass { processor, graphics, ssd, wifi, other };

    explicit SensorsSampler(QString sysRoot = QStringLiteral("/sys"),
                            std::shared_ptr<const Clock> clock = Clock::system(), QObject* parent = nullptr);
    ~SensorsSampler() override;

    std::vector<ModuleID> modules() const override { return {ModuleID::sen}; }
    void sample(MetricStore& store) override;

    // Background steps (pure over the connection; `cancelled` ends discovery early).
    static Discovery discoverSensors(const smc::Connection* conn, const std::atomic<bool>& cancelled);
    static std::pair<std::vector<TempSensor>, int> enumerateTemperatureKeys(const smc::Connection* conn,
                                                                           const std::atomic<bool>& cancelled);
    static std::vector<FanSensor> discoverFans(const smc::Connection* conn);
    static Pass readPass(const smc::Connection* conn, const std::vector<NamedSensor>& named,
                         const std::vector<TempSensor>& temps, const std::vector<FanSensor>& fans);
    static TempClass classifyTemperatureKey(const QString& key, bool useTfKeys);
    // Fills the snapshot's figures and readings from an applied pass, the fans and the drives
    // (sorted by id).
    static void fillFromPass(SensorsSnapshot& snapshot, const Pass& pass, const std::vector<FanSensor>& fans,
                             const std::vector<DriveTemperatures::Drive>& drives);

    // Main-thread steps, public so tests can drive them without workers.
    void finishDiscovery(Discovery discovery);
    void applyPass(const Pass& pass);
    void applyDriveTemperatures(const std::vector<DriveTemperatures::Drive>& drives, bool includedExternal);
    // The thermal zones and the processors' throttling counter as a background look found
    // them; a counter that rose since the previous look means the processor is throttling.
    struct ThermalLook {
        std::vector<platform::ThermalZone> zones;
        std::optional<qint64> throttleEvents;
    };
    static ThermalLook lookAtThermals(const QString& sysRoot);
    void applyThermalLook(const ThermalLook& look);
    SensorsSnapshot makeSnapshot() const;

    bool discoveryDone() const { return discoveryDone_; }
    bool readInFlight() const { return readInFlight_; }
    bool driveReadInFlight() const { return driveReadInFlight_; }
    bool enumerationInFlight() const { return enumerationInFlight_; }

private:
    void startDiscovery();
    void startPass();
    void startDriveRead(bool includeExternal);
    bool hasSensors() const { return !namedSensors_.empty() || !tempSensors_.empty() || !fanSensors_.empty(); }

    QString sysRoot_;
    std::shared_ptr<const Clock> clock_;
    std::shared_ptr<const smc::Connection> conn_;
    bool didAttemptOpen_ = false;
    bool didStartDiscovery_ = false;
    bool enumerationInFlight_ = false;
    std::shared_ptr<std::atomic<bool>> discoveryCancelled_;
    std::vector<NamedSensor> namedSensors_;
    std::vector<TempSensor> tempSensors_;
    std::vector<FanSensor> fanSensors_;
    int discoveredTempCount_ = 0;
    int readCounter_ = 0;
    std::optional<Pass> lastReading_;
    struct LastGood {
        double value = 0;
        double at = 0; // monotonic seconds
    };
    std::map<QString, LastGood> lastGoodValues_;
    int readSequence_ = 0;
    std::map<QString, DriveTemperatures::Drive> drives_;
    bool driveReadInFlight_ = false;
    // Kept from one drive read to the next (one runs at a time), so known disks are not described again.
    std::shared_ptr<platform::DriveTemperatureReader> driveReader_;
    std::optional<double> lastDriveRead_;         // monotonic seconds; absent = never
    std::optional<double> lastExternalDriveRead_; // monotonic seconds; absent = never
    std::optional<Date> lastReadingAt_;
    int pushedSequence_ = 0;
    bool discoveryDone_ = false;
    bool readInFlight_ = false;
    QString thermalPressure_ = QStringLiteral("nominal");
    std::optional<qint64> lastThrottleEvents_;
};

} // namespace kestrevane
