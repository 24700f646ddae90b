#pragma once
// The GPU reading of the module `gpu`, from the DRM drivers' sysfs files: utilisation (amdgpu's
// busy percentage, else the share of time an Intel GPU spent out of its RC6 idle state between
// two reads), VRAM in use and in total (amdgpu), and the GPU's name.
#include "core/GPUSnapshot.h"
#include "core/Sampler.h"
#include "samplers/AbsentDeviceLook.h"
#include "platform/DrmGpuReader.h"

#include <QObject>
#include <optional>

namespace kestrevane {

// The active share of a time span as a percent; absent unless both are finite, total > 0 and
// 0 <= active <= total.
std::optional<double> utilisationPercent(double active, double total);

// GPU memory for display: "—" for a negative or non-finite size, "24.0 GB" from 1 GiB up,
// "512 MB" below.
QString formatGPUMemory(double gib);

class GPUSampler : public QObject, public Sampler {
    Q_OBJECT
public:
    explicit GPUSampler(QString sysRoot = QStringLiteral("/sys"), QString pciIdsPath = QString(),
                        QObject* parent = nullptr);

    std::vector<ModuleID> modules() const override { return {ModuleID::gpu}; }
    // Starts a read on a worker when none runs; the snapshot and history point are published
    // on the main thread when it arrives. The first read is waited for, at most a second, and
    // published before this returns when it comes in time. Until a GPU is found, reads are
    // `AbsentDeviceLook::interval` seconds apart.
    void sample(MetricStore& store) override;

    // One read's raw result.
    struct Read {
        std::optional<platform::DrmGpu> gpu;
        QString name; // PCI database name, else the driver
        platform::DrmGpuActivity activity;
        double monotonicMs = 0;
    };
    // Builds the snapshot from a read; keeps the previous idle-residency sample for the
    // residency share (the first read after start gives none).
    GPUSnapshot applyRead(const Read& read);

    bool readInFlight() const { return readInFlight_; }

private:
    QString sysRoot_;
    QString pciIdsPath_;
    bool readInFlight_ = false;
    bool firstReadStarted_ = false;
    AbsentDeviceLook absent_;
    std::optional<platform::DrmGpu> gpu_; // chosen once
    QString name_;
    std::optional<std::pair<qint64, double>> previousIdle_; // (residency ms, monotonic ms)
};

} // namespace kestrevane
