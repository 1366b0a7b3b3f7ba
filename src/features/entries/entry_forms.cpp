/*
 * Creates the purchase, production, transfer and stock forms behind plain functions, so that code
 * which opens them needs none of their class headers.
 */
#include "entry_forms.h"

#include "adjustment_form.h"
#include "doc_kinds.h"
#include "production_form.h"
#include "purchase_form.h"
#include "transfer_form.h"

#include "core/app.h"


// --- shared parts -------------------------------------------------------------

std::optional<QString> optText(const QString& text) {
    // "  12 " gives "12", while "   " gives none, so blank input counts as not filled in.
    const QString t = text.trimmed();
    if (t.isEmpty()) return std::nullopt;
    return t;
}

// --- openers ---------------------------------------------------------------------

QWidget* openPurchaseForm(App& app, const OptRow& saved, QWidget* parent) {
    return new PurchaseForm(app, saved, parent);
}

QWidget* openProductionForm(App& app, const QString& stage, const OptRow& saved, QWidget* parent) {
    return new ProductionForm(app, stage, saved, parent);
}

QWidget* openTransferForm(App& app, bool toGodam, const OptRow& saved, QWidget* parent) {
    // TransferForm takes the saved row before the direction, the reverse of this function's own
    // order.
    return new TransferForm(app, saved, toGodam, parent);
}

QWidget* openStockForm(App& app, bool opening, const OptRow& saved, QWidget* parent) {
    return new StockForm(app, opening, saved, parent);
}

