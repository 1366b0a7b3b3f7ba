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
