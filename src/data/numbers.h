#pragma once
#include <QtGlobal>

// Quantities to three decimals and rupees to paisa: the product is formed in
// IEEE 754 double precision and halves are rounded away from zero.
double q3(double x);
qint64 paisa(double rupees);
