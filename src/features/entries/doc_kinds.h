#pragma once
#include "core/doc_col.h"
#include "data/document_kinds.h"
#include "core/form_request.h"
#include "data/row.h"

#include <QColor>
#include <QIcon>
#include <QList>
#include <QPair>
#include <QString>
#include <functional>
#include <optional>

class App;
class QWidget;

// The fifteen kinds of business document: how each is listed (its query
// and columns), which entry forms it opens, and which have details and a
// print. Everything here is a constant built once on first use.

// --- kinds ---------------------------------------------------------------

// A titled table of a saved document's lines.
struct DetailSection {
    QString title;
    QList<DocCol> columns;
    Rows rows;
};

// The menu pictures of the kinds.
enum class DocIcon {
    cart, scissors, dryCleaning, receipt, sellTag, savings, swap, tune, payments, requestQuote,
    outbox, longReceipt, wallet, inventory, flag
};
QIcon docIcon(DocIcon which, const QColor& color = QColor(0x5f, 0x6b, 0x78), int size = 24);

// One button that opens a new, empty entry form.
struct NewForm {
    QString label;
    FormRequest request;
};

// What a list shows of its documents' lines or payments, read with one
// statement for the whole period (never a subquery per listed row). The
// statement selects one row per line (or payment) of the period's
// documents: the document's id first, then its values, and it ends like the
// list query with "d.doc_date BETWEEN ? AND ?". A document's column is the
// sum of its rows' values (SUM: nulls skipped, whole numbers stay whole);
// a names part's rows are (doc_id, line rowid, name), and its column the
// document's distinct names joined with ", " in the order of their lines.
struct DocListPart {
    QString sql;
    // The part's columns, in order, with their value for a document that
    // has no row or no value for them.
    QList<QPair<QString, QVariant>> columns;
    bool names = false;
};

struct DocConfig {
    QString key;     // also the menu entry's key
    QString title;   // menu entry and list page title
    QString group;   // menu group
    QString module;  // permission module of the list's actions
    QString table;   // the document table listed and voided
    DocIcon icon = DocIcon::cart;
    // Selects d.* of the table and the computed columns of the list; no
    // ORDER BY; ends with "d.doc_date BETWEEN ? AND ?", whose two arguments
    // are the first and last day of the period (both included). The columns
    // of the parts come last, each as its value for a document without
    // lines; the parts give the others theirs.
    QString listSql;
    // The columns taken from the documents' lines and payments, read for
    // the period once.
    QList<DocListPart> listParts;
    QList<DocCol> columns;  // Date and No first
    QList<NewForm> newForms;
    // The form that edits a saved list row; empty when rows cannot be edited.
    std::function<FormRequest(const Row& row)> editForm;
    // The detail sections of a saved row; empty when the kind has none.
    std::function<QList<DetailSection>(App& app, const Row& row)> details;
    // Prints a saved row; returns once the job is handed over. Empty when
    // the kind has no print.
    std::function<void(App& app, const Row& row)> print;
};

// The fifteen kinds in menu order.
const QList<DocConfig>& docConfigs();
// The kind of that key; an unknown key is a programming error
// (std::logic_error).
const DocConfig& docConfig(const QString& key);

// --- constant tables -----------------------------------------------------

struct PaymentKindLabel {
    QString kind;
    QString label;
    std::optional<QString> partyLabel;   // none for the owner kinds
    std::optional<QString> partyTable;
    std::optional<QString> partyColumn;
};
// The seven payment kinds in their fixed order.
const QList<PaymentKindLabel>& paymentKindLabels();
const PaymentKindLabel* paymentKindLabel(const QString& kind);

struct OpeningAccount {
    QString code;
    QString label;
    std::optional<QString> partyTable;  // none for cash and bank
};
const QList<OpeningAccount>& openingAccounts();

// Adjustment reason -> label (damage, count, other; opening stock's reason
// "opening" is not among them).
const QList<QPair<QString, QString>>& adjustReasons();
