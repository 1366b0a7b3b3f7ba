#pragma once
#include "master_defs.h"
#include "master_values.h"

#include "data/app_db.h"

#include <QBitArray>
#include <QList>
#include <QString>
#include <QStringList>
#include <vector>

// What the master list page shows, without a window: the rows of one master
// as read, the text of every list cell, and which rows a search keeps.
//
// A list may hold tens of thousands of rows, so reading makes no texts: a
// cell's text is made when it is shown, and the lower-case texts a search
// looks in are made for a column at the first search that needs them and
// kept until the rows are read again.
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
    QString shown(int i, int c) const;
    bool isActive(int i) const { return active_.testBit(i); }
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
    // One list column: where its value sits in the rows, and the texts a
    // search looks in once they are made.
    struct Column {
        const FieldDef* field = nullptr;
        qsizetype place = -1;  // -1: the table has no such column
        LookupNames names;     // look-up columns: id -> name
        // Whether few distinct texts are shown (look-ups, options, flags):
        // each row then holds the number of its text in a small table.
        bool coded = false;
        mutable bool searchable = false;
        mutable QList<int> code;       // coded: per row
        mutable QStringList distinct;  // coded: the lower-case texts
        mutable QStringList lower;     // otherwise: per row
    };

    const QVariant& valueAt(int i, const Column& column) const;
    // Makes the column's lower-case texts unless they are made already.
    void makeSearchable(const Column& column) const;

    AppDb& db_;
    const MasterDef& def_;
    QList<const FieldDef*> listFields_;
    Rows rows_;
    std::vector<Column> columns_;  // one per list field
    QBitArray active_;
    QBitArray recipe_;
};
