#pragma once
#include "data/app_db.h"

#include <QString>
#include <QTemporaryDir>
#include <memory>

// A fresh database in a temporary folder of its own, removed afterwards.
struct TempDb {
    TempDb();
    QTemporaryDir dir;
    QString path;  // the database file
    std::unique_ptr<AppDb> db;

    AppDb& operator*() { return *db; }
    AppDb* operator->() { return db.get(); }
};

// Gives this PC a unit without the unit's standard rows: inserts a bare
// `units` row and writes `unit_id`, `device_code` and `device_id` straight
// into the local settings. Returns the unit's id.
QString giveUnit(AppDb& db, const QString& deviceCode = QStringLiteral("A"));
