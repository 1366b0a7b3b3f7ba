#pragma once
// Watches the event loop while work runs on it or beside it: a timer ticks
// every 5 ms, and the longest gap between two ticks is the window's longest
// freeze.
#include <QElapsedTimer>
#include <QTimer>
#include <algorithm>
#include <functional>

class LoopWatch {
public:
    // Starts ticking; onTick runs after each tick (to end a loop, say).
    explicit LoopWatch(std::function<void()> onTick = {}) : onTick_(std::move(onTick)) {
        tick_.setTimerType(Qt::PreciseTimer);
        QObject::connect(&tick_, &QTimer::timeout, [this] {
            const qint64 now = since_.nsecsElapsed();
            if (now - last_ > maxGap_) {
                maxGap_ = now - last_;
                maxGapAt_ = now;
            }
            last_ = now;
            if (onTick_) onTick_();
        });
        since_.start();
        tick_.start(5);
    }
    // Stops the watch; the time from the start to the last tick counts as a
    // gap too. Returns the nanoseconds from the start.
    qint64 end() {
        tick_.stop();
        total_ = since_.nsecsElapsed();
        maxGap_ = std::max(maxGap_, total_ - last_);
        return total_;
    }
    double seconds() const { return total_ / 1e9; }
    double maxGapMs() const { return maxGap_ / 1e6; }
    // When the longest gap ended, as a share of the whole run.
    double maxGapAt() const { return total_ > 0 ? double(maxGapAt_) / double(total_) : 0; }

private:
    std::function<void()> onTick_;
    QTimer tick_;
    QElapsedTimer since_;
    qint64 last_ = 0, maxGap_ = 0, maxGapAt_ = 0, total_ = 0;
};
