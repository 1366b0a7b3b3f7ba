#pragma once
#include <QDateTime>
#include <QString>

// The store's clock. Tests install their own with setClock.
class Clock {
public:
    virtual ~Clock() = default;
    virtual QDateTime now() const = 0;  // local time of the system clock
};

const Clock& clock();
// Installs a clock (not owned); nullptr restores the system clock.
void setClock(const Clock* c);

// A clock that always answers the time it was given; for tests.
class FixedClock : public Clock {
public:
    explicit FixedClock(QDateTime t) : t_(std::move(t)) {}
    QDateTime now() const override { return t_; }
    void set(QDateTime t) { t_ = std::move(t); }
    void advanceMs(qint64 ms) { t_ = t_.addMSecs(ms); }

private:
    QDateTime t_;
};

// A new random version-4 UUID, lower-case, 36 characters.
QString newId();
// The current UTC time as yyyy-MM-ddTHH:mm:ss.ffffffZ (27 characters).
QString nowTs();
// The local calendar date of the clock as yyyy-MM-dd.
QString todayIso();
