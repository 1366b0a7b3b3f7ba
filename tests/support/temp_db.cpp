/*
 * Opens a test's temporary database and can give it a bare unit identity.
 */
#include "temp_db.h"

#include "data/clock.h"

#include <stdexcept>

TempDb::TempDb() {
    if (!dir.isValid()) throw std::runtime_error("no temporary folder");
    path = dir.filePath(QStringLiteral("test.db"));
    db = AppDb::open(path);
}

QString giveUnit(AppDb& db, const QString& deviceCode) {
    // One transaction holds the row and its three settings, so they are stored together; tx passes
    // the lambda's id out.
    return db.tx([&] {
        const QString unit = db.insert(QStringLiteral("units"), Row{{QStringLiteral("name"), QStringLiteral("Test Unit")}});
        db.setSetting(QStringLiteral("unit_id"), unit);
        db.setSetting(QStringLiteral("device_code"), deviceCode);
        db.setSetting(QStringLiteral("device_id"), newId());
        return unit;
    });
}
