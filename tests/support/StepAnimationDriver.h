#pragma once
// Drives every Qt animation from a clock the test moves: install it, step it, uninstall it.
#include <QAnimationDriver>
#include <QCoreApplication>

namespace testsupport {

class StepAnimationDriver final : public QAnimationDriver {
public:
    qint64 elapsed() const override { return now; }
    void step(qint64 ms) {
        QCoreApplication::processEvents();  // started animations register on the next turn
        now += ms;
        advance();
    }
    qint64 now = 0;
};

} // namespace testsupport
