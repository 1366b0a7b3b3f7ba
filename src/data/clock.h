#pragma once
#include <QDateTime>
#include <QString>

// The store's clock. Tests install their own with setClock.
class Clock {
public:
    virtual ~Clock() = default;
    virtual QDateTime now() const = 0;  // local time of the system clock
    // Microseconds since 1970-01-01 UTC; by default now() to the millisecond.
    virtual qint64 nowMicros() const { return now().toMSecsSinceEpoch() * 1000; }
};

// Named storeClock, not clock: a global clock() clashes with <time.h>.
const Clock& storeClock();
// Installs a clock (not owned); nullptr restores the system clock.
void setClock(const Clock* c);

// A clock that always answers the time it was given; for tests.
class FixedClock : public Clock {
public:
    explicit FixedClock(QDateTime t) : t_(std::move(t)) {}
    // The same, with microseconds (0 to 999) below the millisecond of t.
    FixedClock(QDateTime t, int micros) : t_(std::move(t)), micros_(micros) {}
    QDateTime now() const override { return t_; }
    qint64 nowMicros() const override { return t_.toMSecsSinceEpoch() * 1000 + micros_; }
    void set(QDateTime t) { t_ = std::move(t); }
    void advanceMs(qint64 ms) { t_ = t_.addMSecs(ms); }

private:
    QDateTime t_;
    int micros_ = 0;
};

// A new random version-4 UUID, lower-case, 36 characters.
QString newId();
// The current UTC time as yyyy-MM-ddTHH:mm:ss.ffffffZ (27 characters).
QString nowTs();
// The local calendar date of the clock as yyyy-MM-dd.
QString todayIso();
