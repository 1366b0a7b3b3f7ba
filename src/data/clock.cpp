/*
 * Supplies the current time and new ids. nowTs() and todayIso() read the clock that storeClock()
 * returns, the installed one or else the system's, while newId() draws on the system's random
 * generator alone. setClock() keeps just the pointer, so an installed clock must stay alive until
 * it is replaced.
 */
#include "clock.h"

#include <QRandomGenerator>
#include <chrono>

namespace {

class SystemClock : public Clock {
public:
    QDateTime now() const override { return QDateTime::currentDateTime(); }
    qint64 nowMicros() const override {
        using namespace std::chrono;
        return duration_cast<microseconds>(system_clock::now().time_since_epoch()).count();
    }
};

const SystemClock kSystemClock;
const Clock* gClock = nullptr;

}  // namespace

const Clock& storeClock() { return gClock ? *gClock : kSystemClock; }

void setClock(const Clock* c) { gClock = c; }

QString newId() {
    quint32 words[4];
    QRandomGenerator::system()->fillRange(words);
    unsigned char b[16];
    for (int i = 0; i < 16; ++i) b[i] = static_cast<unsigned char>(words[i / 4] >> (8 * (i % 4)));
    // The upper four bits of byte 6 become 4, the UUID version, and the top two bits of byte 8
    // become 10, the variant; 122 bits stay random.
    b[6] = static_cast<unsigned char>((b[6] & 0x0F) | 0x40);
    b[8] = static_cast<unsigned char>((b[8] & 0x3F) | 0x80);

    static const char hex[] = "0123456789abcdef";
    QString out;
    out.reserve(36);
    for (int i = 0; i < 16; ++i) {
        if (i == 4 || i == 6 || i == 8 || i == 10) out += QLatin1Char('-');
        out += QLatin1Char(hex[b[i] >> 4]);
        out += QLatin1Char(hex[b[i] & 0x0F]);
    }
    return out;
}

QString nowTs() {
    const qint64 us = storeClock().nowMicros();
    // Floor division so that times before 1970 still get a fraction in 0..999999.
    qint64 secs = us / 1000000;
    // At -1 microsecond, secs is 0 and frac -1; the correction gives -1 and 999999, that is
    // 1969-12-31T23:59:59.999999Z.
    qint64 frac = us % 1000000;
    if (frac < 0) {
        frac += 1000000;
        secs -= 1;
    }
    const QDateTime t = QDateTime::fromSecsSinceEpoch(secs, Qt::UTC);
    return t.toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss")) + QLatin1Char('.') +
           QString::number(frac).rightJustified(6, QLatin1Char('0')) + QLatin1Char('Z');
}

QString todayIso() {
    return storeClock().now().toLocalTime().date().toString(QStringLiteral("yyyy-MM-dd"));
}
