#pragma once
#include "app_db.h"

#include <QString>
#include <QStringList>

// How far a file holds the catalogue (schema.h): what a file must have to
// be used at all, and what may be made again in it. Reads only the schema,
// never the rows, so it runs at every open.

// The tables of the catalogue (synced and local) that the file lacks, and
// "table.column" for each column a table of it lacks; empty for a whole file.
QStringList missingTables(AppDb& db);

// The sentence for a data file that lacks them.
QString incompleteFileText(const QStringList& missing);

// The statements of the indexes, views and triggers of a new database that
// the file lacks (by name), in creation order, leaving out those whose
// table the file lacks.
QStringList missingObjects(AppDb& db);
