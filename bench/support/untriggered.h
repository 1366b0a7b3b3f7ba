#pragma once
#include "data/app_db.h"
#include "data/balances.h"

// Drops the triggers that keep the balance tables, on an open copy: the
// tables then stand still, so the engine's reads cost what they cost with
// the triggers and its writes lose the triggers' work. Set against the
// same engine with them, it shows what the triggers cost.
inline void dropBalanceTriggers(AppDb& db) {
    for (const balances::Object& o : balances::objects())
        if (o.type == QLatin1String("trigger")) db.execScript(QStringLiteral("DROP TRIGGER ") + o.name);
}
