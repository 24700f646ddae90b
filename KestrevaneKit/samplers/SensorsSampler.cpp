/*
 * Finds the sensor keys that answer, reads them repeatedly and merges the values with drive
 * temperatures and thermal pressure into a snapshot for the store. sample() drives it all: it
 * opens the connection, then starts discovery, and starts passes once discovery has delivered
 * sensors. The slow static steps run on workers with copies of the lists, and their results return
 * through the event loop to the finish and apply methods, which update the members on the main
 * thread. The in-flight flags allow one pass and one drive read at a time. A snapshot therefore
 * shows results that arrived earlier, not those of work started in the same tick.
 */
#include "samplers/SensorsSampler.h"

#include "core/MetricStore.h"
#include "samplers/SamplerTexts.h"
#include "samplers/SensorsSamplerWork.h"

#include <QPointer>
#include <algorithm>
#include <cmath>

namespace kestrevane {

using SensorCatalog::Role;
namespace texts = SensorCatalog::texts;

namespace {

constexpr double driveInterval = 10.0;
constexpr double externalDriveInterval = 60.0;
constexpr double lastGoodHold = 10.0;

// Rejects implausible values by role. Zero is accepted for powerBusCurrent and systemPower but not
// for powerRail. Roles without a case of their own share the last range, whose ends are excluded,
// so 10 and 120 are both rejected.
bool insideWindow(Role role, double value)
{
    switch (role) {
    case Role::powerBusCurrent: return value >= 0 && value < 50;
    case Role::powerRail: return value > 0 && value < 30;
    case Role::systemPower: return value >= 0 && value < 1000;
    default: break;
    }
    return value > 10 && value < 120;
}

// The byte read needs the key's info, so that is looked up first; an absent value means that
// either step failed.
std::optional<double> readKey(const smc::Connection* conn, uint32_t code)
{
    const auto info = smc::smcKeyInfo(conn, code);
    if (!info) {
        return std::nullopt;
    }
    return smc::smcReadBytes(conn, code, *info);
}

// The list must not be empty, since 0 / 0 would give NaN; fillFromPass checks this before each
// call.
double mean(const std::vector<double>& values)
{
    double sum = 0;
    for (double v : values) sum += v;
    return sum / static_cast<double>(values.size());
}


} // namespace

// A null clock falls back to the system clock. The drive reader is built from sysRoot_ because the
// parameter has been moved from by then, which relies on sysRoot_ being declared before
// driveReader_.
SensorsSampler::SensorsSampler(QString sysRoot, std::shared_ptr<const Clock> clock, QObject* parent)
    : QObject(parent)
    , sysRoot_(std::move(sysRoot))
    , clock_(clock ? std::move(clock) : Clock::system())
    , driveReader_(std::make_shared<platform::DriveTemperatureReader>(sysRoot_))
{
}

SensorsSampler::~SensorsSampler()
{
    // The discovery worker holds its own reference to the flag, so it can still read it after this
    // object is gone and stop at its next check. The pointer is null before discovery starts and
    // after it finishes. Passes and drive reads have no such flag: they run to their end and their
    // results are dropped.
    if (discoveryCancelled_) {
        discoveryCancelled_->store(true);
    }
    // The connection is shared with running tasks and goes when the last of them is done.
}

// ---------------------------------------------------------------------------------------------
// Background steps

SensorsSampler::TempClass SensorsSampler::classifyTemperatureKey(const QString& key, bool useTfKeys)
{
    const QStringView prefix = QStringView(key).left(2);
    if (prefix == u"Tp" || prefix == u"Te") return TempClass::processor;
    if (prefix == u"Tg") return TempClass::graphics;
    // Tf keys are told apart by their third character, and only when the caller found no Tp key.
    // With useTfKeys set, "Tf04" is processor, "Tf14" is graphics and "Tf94" is other; without it
    // all three are other.
    if (prefix == u"Tf") {
        if (useTfKeys && key.size() == 4) {
            const QChar third = key[2];
            if (third == u'0' || third == u'4') return TempClass::processor;
            if (third == u'1' || third == u'2') return TempClass::graphics;
        }
        return TempClass::other;
    }
    if (key.startsWith(QLatin1String("TH0"))) return TempClass::ssd;
    if (key == QLatin1String("TW0P")) return TempClass::wifi;
    return TempClass::other;
}

// Walks the key table by index and returns the recognised temperature keys, with the number of T
// keys that gave a plausible value. That number can exceed the list's size, because keys with
// unrecognised prefixes are counted but not kept. A cancelled walk or an unusable key count gives
// an empty list and 0.
std::pair<std::vector<SensorsSampler::TempSensor>, int>
SensorsSampler::enumerateTemperatureKeys(const smc::Connection* conn, const std::atomic<bool>& cancelled)
{
    const auto total = readKey(conn, smc::fourCharCode(QStringLiteral("#KEY")));
    if (!total || !std::isfinite(*total)) {
        return {{}, 0};
    }
    const auto count = static_cast<long long>(*total);
    // Bounds the walk, so a nonsensical count cannot turn into a very long loop of reads.
    if (count < 1 || count > 4999) {
        return {{}, 0};
    }
    std::vector<TempSensor> main;
    std::vector<TempSensor> tfKeys;
    int passed = 0;
    for (long long index = 0; index < count; ++index) {
        if (cancelled.load()) {
            return {{}, 0};
        }
        const auto code = smc::smcKeyAtIndex(conn, static_cast<uint32_t>(index));
        if (!code) continue;
        const QString text = smc::keyText(*code);
        if (!text.startsWith(u'T')) continue;
        const auto info = smc::smcKeyInfo(conn, *code);
        if (!info) continue;
        const auto value = smc::smcReadBytes(conn, *code, *info);
        // Filters on the value at discovery time, so a key that reads 1 or less, or 150 or more,
        // at this moment is left out of later passes too.
        if (!value || !std::isfinite(*value) || *value <= 1 || *value >= 150) continue;
        ++passed;
        const QString prefix = text.left(2);
        TempSensor sensor{*code, text, prefix, *info};
        if (prefix == QLatin1String("Tp") || prefix == QLatin1String("Te") || prefix == QLatin1String("Tg")
            || text.startsWith(QLatin1String("TH0")) || text == QLatin1String("TW0P")) {
            main.push_back(sensor);
        } else if (prefix == QLatin1String("Tf")) {
            tfKeys.push_back(sensor);
        }
    }
    // Tf keys are only a substitute for Tp keys. A machine with Te and Tf keys but no Tp key keeps
    // both groups. readPass works out the same condition from the list, so the two tests must stay
    // in step.
    const bool hasTp = std::any_of(main.begin(), main.end(), [](const TempSensor& s) { return s.prefix == QLatin1String("Tp"); });
    if (!hasTp) {
        main.insert(main.end(), tfKeys.begin(), tfKeys.end());
    }
    return {main, passed};
}

// Reads the fan count, rounds it and probes each index for a speed key. No usable count gives an
// empty list.
std::vector<SensorsSampler::FanSensor> SensorsSampler::discoverFans(const smc::Connection* conn)
{
    const auto number = readKey(conn, smc::fourCharCode(QStringLiteral("FNum")));
    if (!number || !std::isfinite(*number)) {
        return {};
    }
    const long long rounded = std::llround(*number);
    if (rounded <= 0) {
        return {};
    }
    std::vector<FanSensor> fans;
    // The cap of ten keeps the index to one digit, so "F%1Ac" stays a four-character key: F0Ac to
    // F9Ac.
    for (long long i = 0; i < std::min<long long>(rounded, 10); ++i) {
        const uint32_t code = smc::fourCharCode(QStringLiteral("F%1Ac").arg(i));
        const auto info = smc::smcKeyInfo(conn, code);
        // A fan that does not answer is skipped and later ones close up. If F0Ac and F2Ac answer,
        // they get positions 0 and 1, and naming goes by position.
        if (!info) continue;
        // Stays absent when the maximum is missing or implausible; the fan is still listed.
        std::optional<double> maximum;
        const auto mx = readKey(conn, smc::fourCharCode(QStringLiteral("F%1Mx").arg(i)));
        if (mx && std::isfinite(*mx) && *mx > 0 && *mx < 100000) maximum = *mx;
        fans.push_back({code, *info, maximum});
    }
    return fans;
}

// Probes the catalogue's keys first and walks the whole key table only when none of them is a
// processor core. Cancellation gives an empty result, which startDiscovery discards.
SensorsSampler::Discovery SensorsSampler::discoverSensors(const smc::Connection* conn, const std::atomic<bool>& cancelled)
{
    Discovery result;
    std::vector<TempSensor> ssdKeys;
    const uint32_t ssdCode = smc::fourCharCode(QStringLiteral("TH0x"));
    if (const auto info = smc::smcKeyInfo(conn, ssdCode); info && smc::smcReadBytes(conn, ssdCode, *info)) {
        ssdKeys.push_back({ssdCode, QStringLiteral("TH0x"), QStringLiteral("TH"), *info});
    }
    // The catalogue's Linux generation: the keys this machine's hwmon chips are named as.
    const std::vector<SensorCatalog::Key> catalogue = conn ? conn->catalogueKeys() : std::vector<SensorCatalog::Key>{};
    for (const SensorCatalog::Key& key : catalogue) {
        if (cancelled.load()) {
            return {};
        }
        const uint32_t code = smc::fourCharCode(key.key);
        const auto info = smc::smcKeyInfo(conn, code);
        // Only asks whether the key can be read. The value is not range-checked here, so a sensor
        // that is out of range now is kept and can show up in a later pass.
        if (info && smc::smcReadBytes(conn, code, *info)) {
            result.named.push_back({key, code, *info});
        }
    }
    result.fans = discoverFans(conn);
    const bool hasCores = std::any_of(result.named.begin(), result.named.end(),
                                      [](const NamedSensor& s) { return SensorCatalog::isProcessorCore(s.key.role); });
    // Named cores make the slow walk unnecessary; TH0x is then the only unnamed key kept, and the
    // count covers the named sensors that are not power roles.
    if (hasCores) {
        result.temps = ssdKeys;
        result.count = static_cast<int>(std::count_if(result.named.begin(), result.named.end(),
                                                      [](const NamedSensor& s) { return !SensorCatalog::isPower(s.key.role); }));
        return result;
    }
    // The walk recognises TH0 keys itself, so ssdKeys is not merged in; doing so could list TH0x
    // twice.
    auto [temps, count] = enumerateTemperatureKeys(conn, cancelled);
    if (cancelled.load()) {
        return {};
    }
    result.temps = std::move(temps);
    result.count = count;
    return result;
}

// Reads each sensor once and sorts the values into groups. Named sensors and fans keep one entry
// each, in order, even when the read fails, while failed unnamed temperatures are left out.
SensorsSampler::Pass SensorsSampler::readPass(const smc::Connection* conn, const std::vector<NamedSensor>& named,
                                              const std::vector<TempSensor>& temps, const std::vector<FanSensor>& fans)
{
    Pass pass;
    for (const NamedSensor& sensor : named) {
        std::optional<double> value = smc::smcReadBytes(conn, sensor.code, sensor.info);
        if (value && (!std::isfinite(*value) || !insideWindow(sensor.key.role, *value))) {
            value.reset();
        }
        // The empty entry is kept on purpose: applyPass needs the key to look up a last good
        // value.
        pass.named.emplace_back(sensor.key, value);
    }
    const bool useTfKeys = std::none_of(temps.begin(), temps.end(), [](const TempSensor& s) { return s.prefix == QLatin1String("Tp"); });
    for (const TempSensor& sensor : temps) {
        if (sensor.info.dataSize == 0) continue;
        const auto value = smc::smcReadBytes(conn, sensor.key, sensor.info);
        if (!value || !std::isfinite(*value) || *value <= 1 || *value >= 150) continue;
        switch (classifyTemperatureKey(sensor.name, useTfKeys)) {
        case TempClass::processor: pass.cpu.push_back(*value); break;
        case TempClass::graphics: pass.gpu.push_back(*value); break;
        case TempClass::ssd: pass.ssd.push_back(*value); break;
        case TempClass::wifi: pass.wifi = *value; break;
        case TempClass::other: break;
        }
    }
    for (const FanSensor& fan : fans) {
        const auto value = smc::smcReadBytes(conn, fan.key, fan.info);
        // -1 marks a failed read, as distinct from 0 for a fan standing still. The entry keeps its
        // place so that positions still match the fan list.
        int rpm = -1;
        if (value && std::isfinite(*value) && *value >= 0 && *value < 100000) {
            rpm = static_cast<int>(std::lround(*value));
        }
        pass.fanRPMs.push_back(rpm);
    }
    return pass;
}

// ---------------------------------------------------------------------------------------------
// Main thread

SensorsSampler::ThermalLook SensorsSampler::lookAtThermals(const QString& sysRoot)
{
    // Takes the root as an argument and touches no member, so workers can run it.
    const platform::ThermalZoneReader reader(sysRoot);
    return {reader.zones(), reader.throttleEvents()};
}

void SensorsSampler::applyThermalLook(const ThermalLook& look)
{
    // The first look has nothing to compare with and only sets the baseline. Counts of 12 and then
    // 15 mean throttled; 12 and then 12 do not.
    const bool throttled = lastThrottleEvents_ && look.throttleEvents && *look.throttleEvents > *lastThrottleEvents_;
    // A look without a counter leaves the baseline alone, so the next one is compared with the
    // last known count. Passes and drive reads share this baseline.
    if (look.throttleEvents) {
        lastThrottleEvents_ = look.throttleEvents;
    }
    thermalPressure_ = platform::thermalPressureWord(look.zones, throttled);
}

void SensorsSampler::finishDiscovery(Discovery discovery)
{
    namedSensors_ = std::move(discovery.named);
    tempSensors_ = std::move(discovery.temps);
    fanSensors_ = std::move(discovery.fans);
    discoveredTempCount_ = discovery.count;
    discoveryDone_ = true;
    enumerationInFlight_ = false;
    discoveryCancelled_.reset();
    // Drops a reading that was taken with the previous sensor lists.
    lastReading_.reset();
    // The next sample() raises this to 1, which is odd, so the first pass starts on that tick.
    readCounter_ = 0;
}

void SensorsSampler::applyPass(const Pass& pass)
{
    const double now = clock_->monotonicSeconds();
    Pass kept = pass;
    // Only named sensors get the hold; the enumerated temperatures and fan speeds are taken over
    // from the pass as they are.
    kept.named.clear();
    for (const auto& [key, value] : pass.named) {
        if (value) {
            lastGoodValues_[key.key] = {*value, now};
            kept.named.emplace_back(key, value);
            continue;
        }
        const auto last = lastGoodValues_.find(key.key);
        // The time stored is that of the last real read and is not renewed by a hold. A value read
        // at 100 s still fills a gap at 108 s, but at 111 s the sensor disappears from the
        // reading.
        if (last != lastGoodValues_.end() && now - last->second.at <= lastGoodHold) {
            kept.named.emplace_back(key, last->second.value);
        }
    }
    lastReading_ = std::move(kept);
    // The wall clock is for the reading's time stamp; the hold above uses monotonic time, which
    // clock changes do not affect.
    lastReadingAt_ = clock_->now();
    readInFlight_ = false;
    // Tells sample() that there is a new reading to add to the history.
    ++readSequence_;
}

void SensorsSampler::applyDriveTemperatures(const std::vector<DriveTemperatures::Drive>& drives, bool includedExternal)
{
    driveReadInFlight_ = false;
    // The map is built afresh, so a drive that was looked for and not reported drops out.
    std::map<QString, DriveTemperatures::Drive> next;
    // External drives were not looked for in this read, so their absence says nothing and their
    // old entries are carried over.
    if (!includedExternal) {
        for (const auto& [id, drive] : drives_) {
            if (!drive.isInternal) next[id] = drive;
        }
    }
    for (const DriveTemperatures::Drive& drive : drives) {
        if (drive.celsius) {
            next[drive.id] = drive;
        } else if (const auto old = drives_.find(drive.id); old != drives_.end()) {
            // A drive reported without a temperature keeps its previous entry; with no previous
            // entry it is left out until it has one.
            next[drive.id] = old->second;
        }
    }
    drives_ = std::move(next);
}

// Works out the summary figures and then the list of readings. Processor, graphics and Wi-Fi
// values from the catalogue each replace the enumerated ones separately, so the processor figure
// can come from one source and the graphics figure from the other.
void SensorsSampler::fillFromPass(SensorsSnapshot& s, const Pass& pass, const std::vector<FanSensor>& fans,
                                  const std::vector<DriveTemperatures::Drive>& drives)
{
    std::vector<double> catalogueCPU;
    std::vector<double> catalogueGPU;
    std::optional<double> catalogueWifi;
    for (const auto& [key, value] : pass.named) {
        if (!value) continue;
        if (SensorCatalog::isProcessorCore(key.role)) catalogueCPU.push_back(*value);
        if (key.role == Role::gpu) catalogueGPU.push_back(*value);
        if (key.role == Role::wifi && !catalogueWifi) catalogueWifi = *value;
    }
    const std::vector<double>& cpuList = catalogueCPU.empty() ? pass.cpu : catalogueCPU;
    const std::vector<double>& gpuList = catalogueGPU.empty() ? pass.gpu : catalogueGPU;
    // Values of 50 and 60 give a mean of 55 and a hottest of 60. With no values, the available
    // flag is not set here.
    if (!cpuList.empty()) {
        s.cpuTempC = mean(cpuList);
        s.cpuHottestC = *std::max_element(cpuList.begin(), cpuList.end());
        s.cpuTempAvailable = true;
    }
    // Zero stands for no graphics temperature; sample() tests for it before adding to the history.
    s.gpuTempC = gpuList.empty() ? 0 : mean(gpuList);
    s.fanRPMs = pass.fanRPMs;

    if (!pass.ssd.empty()) {
        s.extra.push_back({texts::ssd, *std::max_element(pass.ssd.begin(), pass.ssd.end()), texts::celsiusUnit});
    }
    if (catalogueWifi || pass.wifi) {
        s.extra.push_back({texts::wifi, catalogueWifi ? *catalogueWifi : *pass.wifi, texts::celsiusUnit});
    }

    std::vector<std::pair<SensorCatalog::Key, double>> valued;
    for (const auto& [key, value] : pass.named) {
        if (value) valued.emplace_back(key, *value);
    }
    s.readings = SensorCatalog::readings(valued);
    using Section = SensorReading::Section;
    // Added only when the values came from enumeration, because catalogue cores are already in the
    // list made by SensorCatalog::readings.
    if (catalogueCPU.empty() && !pass.cpu.empty()) {
        s.readings.push_back({QStringLiteral("cpu-average"), texts::cpuCoreAverage, SensorUnit::celsius, s.cpuTempC,
                              Section::temperatures, std::nullopt});
    }
    if (catalogueGPU.empty() && !pass.gpu.empty() && s.gpuTempC > 0) {
        s.readings.push_back({QStringLiteral("gpu-average"), texts::gpuAverage, SensorUnit::celsius, s.gpuTempC,
                              Section::temperatures, std::nullopt});
    }
    if (!catalogueWifi && pass.wifi) {
        s.readings.push_back({QStringLiteral("TW0P"), texts::wifi, SensorUnit::celsius, *pass.wifi,
                              Section::temperatures, std::nullopt});
    }
    // Counts failed fans too, so names and ids do not shift: when the first of two fans fails to
    // read, the second is still "Right Fan" with id "fan1".
    const size_t fanTotal = pass.fanRPMs.size();
    for (size_t i = 0; i < fanTotal; ++i) {
        const int rpm = pass.fanRPMs[i];
        if (rpm < 0) continue;
        QString name;
        if (fanTotal == 1) name = texts::fan;
        else if (fanTotal == 2) name = i == 0 ? texts::leftFan : texts::rightFan;
        else name = texts::fan + u' ' + QString::number(i + 1);
        std::optional<double> maximum;
        if (i < fans.size()) maximum = fans[i].maximumRPM;
        s.readings.push_back({QStringLiteral("fan%1").arg(i), name, SensorUnit::rpm, static_cast<double>(rpm),
                              Section::fans, maximum});
    }
    for (const DriveTemperatures::Drive& drive : drives) {
        if (!drive.celsius) continue;
        s.readings.push_back({drive.id, drive.name, SensorUnit::celsius, *drive.celsius, Section::drives, std::nullopt});
    }
}

SensorsSnapshot SensorsSampler::makeSnapshot() const
{
    SensorsSnapshot s;
    s.thermalPressure = thermalPressure_;
    s.fanCount = static_cast<int>(fanSensors_.size());
    // True until discovery has finished and, if it found sensors, the first pass has arrived. With
    // no sensors there is no pass to wait for, and with no connection nothing is being discovered.
    s.discovering = conn_ ? (!discoveryDone_ || (!lastReading_ && hasSensors())) : false;
    s.readingAt = lastReadingAt_;
    if (lastReading_) {
        std::vector<DriveTemperatures::Drive> drives;
        for (const auto& [id, drive] : drives_) drives.push_back(drive); // map order = id order
        fillFromPass(s, *lastReading_, fanSensors_, drives);
    }
    if (!s.readings.empty()) {
        // Counts temperatures only, drives included; fans, power and voltage readings do not add
        // to it.
        s.sensorCount = static_cast<int>(std::count_if(s.readings.begin(), s.readings.end(),
                                                       [](const SensorReading& r) { return r.unit == SensorUnit::celsius; }));
    } else {
        s.sensorCount = static_cast<int>(tempSensors_.size());
    }
    return s;
}

void SensorsSampler::startDiscovery()
{
    // Not cleared again, so discovery starts once per sampler.
    didStartDiscovery_ = true;
    enumerationInFlight_ = true;
    discoveryCancelled_ = std::make_shared<std::atomic<bool>>(false);
    samplerwork::runInBackground(
        this,
        [conn = conn_, cancelled = discoveryCancelled_]() {
            Discovery discovery = discoverSensors(conn.get(), *cancelled);
            // An empty result could also mean that nothing was found, so the flag is passed along
            // to tell the two cases apart.
            return std::make_pair(std::move(discovery), cancelled->load());
        },
        [this](std::pair<Discovery, bool> result) {
            if (!result.second) {
                finishDiscovery(std::move(result.first));
            }
        });
}

void SensorsSampler::startPass()
{
    readInFlight_ = true;
    samplerwork::runInBackground(
        this,
        [conn = conn_, named = namedSensors_, temps = tempSensors_, fans = fanSensors_, root = sysRoot_]() {
            return std::make_pair(readPass(conn.get(), named, temps, fans), lookAtThermals(root));
        },
        [this](std::pair<Pass, ThermalLook> result) {
            applyThermalLook(result.second);
            applyPass(result.first);
        });
}

void SensorsSampler::startDriveRead(bool includeExternal)
{
    driveReadInFlight_ = true;
    samplerwork::runInBackground(
        this,
        [root = sysRoot_, reader = driveReader_, includeExternal]() {
            return std::make_pair(DriveTemperatures::read(includeExternal, *reader), lookAtThermals(root));
        },
        [this, includeExternal](std::pair<std::vector<DriveTemperatures::Drive>, ThermalLook> result) {
            applyThermalLook(result.second);
            applyDriveTemperatures(result.first, includeExternal);
        });
}

void SensorsSampler::sample(MetricStore& store)
{
    // One attempt only: if opening fails, conn_ stays null and neither discovery nor passes start,
    // while drive reads go on.
    if (!didAttemptOpen_) {
        conn_ = smc::Connection::open(sysRoot_); // names and labels only; no sensor value
        didAttemptOpen_ = true;
    }
    if (conn_ && !didStartDiscovery_) {
        startDiscovery();
    }
    ++readCounter_;
    // If the previous pass is still running on an odd tick, that turn is skipped and the next
    // chance comes two ticks later.
    if (readCounter_ % 2 == 1 && !readInFlight_ && conn_ && hasSensors()) {
        startPass();
    }
    const double now = clock_->monotonicSeconds();
    if (!driveReadInFlight_ && (!lastDriveRead_ || now - *lastDriveRead_ >= driveInterval)) {
        // Checked only when a drive read is due. With reads starting at 0, 10, 20 and so on,
        // external drives are included at 0 and again at 60.
        const bool includeExternal = !lastExternalDriveRead_ || now - *lastExternalDriveRead_ >= externalDriveInterval;
        // Stamped at the start rather than on arrival, so the time a read takes does not add to
        // the interval.
        lastDriveRead_ = now;
        if (includeExternal) lastExternalDriveRead_ = now;
        startDriveRead(includeExternal);
    }

    const SensorsSnapshot snapshot = makeSnapshot();
    store.setSensors(snapshot);

    // Snapshots go out on each tick, but the history gets one point per applied pass; without this
    // test the ticks between passes would repeat the old values.
    if (lastReading_ && readSequence_ != pushedSequence_) {
        pushedSequence_ = readSequence_;
        if (snapshot.cpuTempAvailable) {
            store.push(HistoryKey::tmp, snapshot.cpuTempC);
            store.push(HistoryKey::tmpHot, snapshot.cpuHottestC > 0 ? snapshot.cpuHottestC : snapshot.cpuTempC);
        }
        if (snapshot.gpuTempC > 0) {
            store.push(HistoryKey::gpuTmp, snapshot.gpuTempC);
        }
        if (!snapshot.fanRPMs.empty()) {
            const int largest = *std::max_element(snapshot.fanRPMs.begin(), snapshot.fanRPMs.end());
            // The fastest fan represents them all. The largest value is -1 only when every fan
            // failed, and then nothing is added; 0 is a real speed and is recorded.
            if (largest >= 0) store.push(HistoryKey::fan, largest);
        }
    }
}

} // namespace kestrevane
