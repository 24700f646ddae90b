#include "helper/PrivilegedMetricsCollector.h"

#include "helper/HelperTexts.h"
#include "helper/PrivilegedMetricsCollectorConversion.h"
#include "samplers/SensorsSamplerWork.h"

#include "core/BuildConfig.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QThreadPool>

#include <algorithm>
#include <cmath>
#include <initializer_list>

namespace kestrevane {

std::optional<QString> locateServedMediaAdapter(const QString& configuredApplication, const QString& helperDirectory) {
    if (!configuredApplication.isEmpty()) {
        return NowPlayingProvider::adapterIn(QFileInfo(configuredApplication).absolutePath());
    }
    for (const QString& folder : {helperDirectory, QDir(helperDirectory).filePath(QStringLiteral("../app"))}) {
        if (auto found = NowPlayingProvider::adapterIn(folder)) {
            return found;
        }
    }
    return std::nullopt;
}

namespace {

NowPlayingProvider::Options nowPlayingOptions(NowPlayingProvider::Options options) {
    if (!options.locateAdapter) {
        options.locateAdapter = [] {
            return locateServedMediaAdapter(QString::fromUtf8(build::appPath), QCoreApplication::applicationDirPath());
        };
    }
    return options;
}

} // namespace

PrivilegedMetricsCollector::PrivilegedMetricsCollector(bool includeNowPlaying, PrivilegedMetricsCollectorSources sources)
    : clock_(sources.clock ? std::move(sources.clock) : Clock::system()),
      store_(clock_->now(), nullptr),
      disk_(sources.root),
      battery_(sources.sysRoot),
      sensors_(sources.sysRoot, clock_),
      gpu_(sources.sysRoot, sources.pciIdsPath),
      nowPlaying_(nowPlayingOptions(std::move(sources.nowPlaying))),
      includesNowPlaying_(includeNowPlaying) {
    if (includesNowPlaying_) {
        // Nothing is polled until a client raises the interest.
        nowPlaying_.setInterestOverride(MediaInterest::none);
        nowPlaying_.start(store_, appState_);
    } else {
        store_.setNowPlaying(NowPlayingSnapshot::unavailable());
    }
}

PrivilegedMetricsCollector::~PrivilegedMetricsCollector() = default;

HelperMetrics PrivilegedMetricsCollector::sample(double now) {
    // A microsecond of slack so that a request 0.4 s later is not served the old record because
    // of how the clock's seconds round.
    constexpr double slack = 1e-6;
    const double monotonic = clock_->monotonicSeconds();
    if (lastMetrics_ && monotonic - lastSampleTime_ < minimumSampleInterval - slack) {
        return *lastMetrics_;
    }
    // Each sampler is handed the monotonic time at which it runs; the disk rates are measured
    // against it.
    for (Sampler* sampler : std::initializer_list<Sampler*>{&disk_, &battery_, &sensors_, &gpu_}) {
        store_.setMonotonicNow(clock_->monotonicSeconds());
        sampler->sample(store_);
    }

    HelperMetrics metrics = helperMetrics(store_, now, includesNowPlaying_);
    lastMetrics_ = metrics;
    lastSampleTime_ = monotonic;
    return metrics;
}

HelperCommandResponse PrivilegedMetricsCollector::perform(const HelperCommand& command) {
    const auto failure = [](HelperFailure::Code code, const char* text) {
        return HelperCommandResponse{false, HelperFailure{code, QString::fromLatin1(text)}};
    };
    if (!includesNowPlaying_) {
        return failure(HelperFailure::Code::unavailable, helpertexts::nowPlayingDisabled);
    }
    const bool finite = command.value && std::isfinite(*command.value);
    switch (command.kind) {
    case HelperCommandKind::playPause:
        nowPlaying_.sendTransport(MediaTransport::playPause);
        break;
    case HelperCommandKind::next:
        nowPlaying_.sendTransport(MediaTransport::next);
        break;
    case HelperCommandKind::previous:
        nowPlaying_.sendTransport(MediaTransport::previous);
        break;
    case HelperCommandKind::setVolume:
        if (!finite) {
            return failure(HelperFailure::Code::invalidCommand, helpertexts::volumeMissing);
        }
        nowPlaying_.setVolume(std::clamp(*command.value, 0.0, 1.0));
        break;
    case HelperCommandKind::setMediaInterest: {
        // Rounded half away from zero; anything outside the integers (or 0...2) is refused.
        const double rounded = finite ? std::round(*command.value) : 0;
        const auto interest = finite && rounded >= 0 && rounded <= 2
                                  ? mediaInterestFromRaw(static_cast<long long>(rounded))
                                  : std::nullopt;
        if (!interest) {
            return failure(HelperFailure::Code::invalidCommand, helpertexts::interestMissing);
        }
        const MediaInterest previous = nowPlaying_.interestOverride().value_or(MediaInterest::background);
        nowPlaying_.setInterestOverride(*interest);
        if (*interest > previous) {
            nowPlaying_.rescheduleFallbackTimer();
        }
        break;
    }
    }
    return HelperCommandResponse{true, std::nullopt};
}

void PrivilegedMetricsCollector::releaseMediaInterest() {
    if (includesNowPlaying_) {
        nowPlaying_.setInterestOverride(MediaInterest::none);
    }
}

void PrivilegedMetricsCollector::stop() {
    nowPlaying_.stop();
    // The samplers' background reads end by themselves, and a result that arrives after the
    // collector is gone is dropped; but none may still be running when the process tears down its
    // application object and statics, so wait for them here.
    samplerwork::hardwarePool()->waitForDone();
    samplerwork::busPool()->waitForDone();
    QThreadPool::globalInstance()->waitForDone();
}

} // namespace kestrevane
