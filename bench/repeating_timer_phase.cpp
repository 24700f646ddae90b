// Where the once-a-second sampling tick lands against the wall clock's second change: runs a
// RepeatingTimer as the sample coordinator schedules it (first fire 20 ms after a whole second,
// 1 s interval, 50 ms tolerance, so coarse) and prints how late each fire comes after the whole
// second it belongs to, with the spread between fires.
//
//   bench_repeating_timer_phase [fires=30]
#include "core/RepeatingTimer.h"
#include "core/SampleCoordinator.h"

#include <QCoreApplication>
#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <vector>

using namespace kestrevane;

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    const int fires = argc > 1 ? std::max(2, std::atoi(argv[1])) : 30;
    std::vector<double> lateMs;
    const auto timer = scheduleRepeatingTimer(
        SampleCoordinator::firstFireDate(Date::now()), SampleCoordinator::interval, [&](RepeatingTimer&) {
            const double seconds =
                std::chrono::duration<double>(std::chrono::system_clock::now().time_since_epoch()).count();
            lateMs.push_back((seconds - std::floor(seconds)) * 1000.0);
            if (static_cast<int>(lateMs.size()) == fires) {
                QCoreApplication::quit();
            }
        });
    timer->setTolerance(SampleCoordinator::tolerance);
    app.exec();
    std::sort(lateMs.begin(), lateMs.end());
    const double median = lateMs[lateMs.size() / 2];
    std::printf("timer type %s; %zu fires after the wall second: min %.1f ms, median %.1f ms, max %.1f ms\n",
                timer->timerType() == Qt::CoarseTimer ? "coarse" : "precise", lateMs.size(), lateMs.front(), median,
                lateMs.back());
    return 0;
}
