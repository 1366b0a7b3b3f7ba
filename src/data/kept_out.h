#pragma once
#include "app_db.h"

#include <QString>
#include <QStringList>

// The numbers of the live documents holding a value that the engine does
// not accept (an infinite quantity, an amount past the ceiling) in a row the
// balance tables would sum: rows an older version stored. The tables leave
// those rows out (balances::counted), so the shop is told the numbers to
// void them. Sorted, each number once; empty for a sound file. Reads only
// the partial indexes of such rows, never the whole history.
QStringList keptOutDocuments(AppDb& db);

// The sentence that tells the shop of them, or an empty text when there
// are none.
QString keptOutNotice(const QStringList& docNos);
