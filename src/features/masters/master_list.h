#pragma once
#include "master_defs.h"
#include "master_values.h"

#include "data/app_db.h"

#include <QBitArray>
#include <QList>
#include <QSet>
#include <QString>
#include <QStringList>

// What the master list page shows, without a window: the rows of one master
// as read, the text of every list cell, and which rows a search keeps.
class MasterList {
public:
    MasterList(AppDb& db, const MasterDef& def);

    const MasterDef& definition() const { return def_; }
    // The fields shown as list columns, in field order.
    const QList<const FieldDef*>& listFields() const { return listFields_; }

    // Reads the rows again: their id, name, is_active and the list columns;
    // only the active rows
    // unless showInactive, ordered by lower(name) (sizes by sort_order
    // first); the names of look-up rows (inactive ones too); for items the
    // ones with an active recipe line.
    void read(bool showInactive);

    // The listed rows: only the columns read above.
    const Rows& rows() const { return rows_; }
    // The shown text of list column c of row i.
    const QString& shown(int i, int c) const { return shown_[c][i]; }
    bool isActive(int i) const { return active_[i]; }
    // Items only: whether the item has an active recipe line.
    bool hasRecipe(int i) const { return recipe_.testBit(i); }

    // The search as it is kept: trimmed and in lower case.
    static QString searchKey(const QString& typed);
    // The indexes of the rows of which at least one list column's shown
    // text contains the search key in any letter case; all for an empty key.
    QList<int> matches(const QString& key) const;
    // The text shown in place of an empty list.
    QString emptyText(const QString& key) const;

private:
    AppDb& db_;
    const MasterDef& def_;
    QList<const FieldDef*> listFields_;
    Rows rows_;
    // Per list column, the texts of all rows (and in lower case).
    QList<QStringList> shown_;
    QList<QStringList> lower_;
    QList<bool> active_;
    QBitArray recipe_;
};
