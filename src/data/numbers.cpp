#include "numbers.h"

#include <cmath>
#include <limits>
#include <stdexcept>

// std::round rounds halves away from zero; the product is taken in double
// precision first, so a value whose product lies just below a half rounds down.
double q3(double x) {
    return std::round(x * 1000.0) / 1000.0;
}

qint64 paisa(double rupees) {
    const double p = std::round(rupees * 100.0);
    // 2^63 is exactly representable; anything at or beyond it cannot be held.
    if (!std::isfinite(p) || p >= 9223372036854775808.0 || p < -9223372036854775808.0)
        throw std::invalid_argument("Amount is out of range.");
    return static_cast<qint64>(p);
}

qint64 thousandths(double qty) {
    const double m = std::round(qty * 1000.0);
    if (std::isnan(m)) return 0;
    if (m >= 9223372036854775808.0) return std::numeric_limits<qint64>::max();
    if (m <= -9223372036854775808.0) return std::numeric_limits<qint64>::min();
    return static_cast<qint64>(m);
}

qint64 lineAmount(qint64 ratePaisa, double qty) {
    const __int128 product = static_cast<__int128>(ratePaisa) * thousandths(qty);
    __int128 amount = product / 1000;
    const __int128 rest = product % 1000;  // has the sign of the product
    if (rest >= 500) ++amount;
    else if (rest <= -500) --amount;
    constexpr qint64 top = std::numeric_limits<qint64>::max(), bottom = std::numeric_limits<qint64>::min();
    if (amount > top) return top;
    if (amount < bottom) return bottom;
    return static_cast<qint64>(amount);
}
