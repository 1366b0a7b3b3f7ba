#pragma once
#include <QString>

// A line's detail as the stock history and the ledger show it: the type
// name of the document number's prefix ("" for an unknown prefix), two
// blanks, the number.
QString docDetail(const QString& docNo);
