#pragma once
#include <QtGlobal>

// Quantities to three decimals and rupees to paisa: the product is formed in
// IEEE 754 double precision and halves are rounded away from zero.
double q3(double x);
qint64 paisa(double rupees);

// A quantity in whole thousandths, as q3 keeps it (0.1 is 100); held at the
// ends of qint64, 0 for NaN.
qint64 thousandths(double qty);
// A line's amount: a rate in paisa times a quantity to three decimals, to
// the nearest paisa with halves away from zero, formed in integers (0.1 at
// 1005 paisa is 100.5 paisa, so 101; in double precision the product lies
// just below the half). Held at the ends of qint64. The purchase form
// shows it and the engine books it.
qint64 lineAmount(qint64 ratePaisa, double qty);
