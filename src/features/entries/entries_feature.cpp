/*
 * Connects the entry screens to the registry: a menu entry per document kind, a factory per form
 * class and the opener of the payment dialog. The menu entries create a DocListPage, which asks
 * the registry whether a form class has a factory before it offers New or Edit. A class left out
 * here therefore loses those buttons without any error.
 */
#include "entries_feature.h"

#include "doc_kinds.h"
#include "doc_list_page.h"
#include "entry_forms.h"
#include "money_forms.h"
#include "opening_balance_form.h"
#include "payment_form.h"
#include "salary_form.h"
#include "sale_form.h"

#include "core/registry.h"
#include "core/theme.h"

namespace {

void documentLists(MenuRegistry& menu) {
    const QColor iconColor = theme::colors().muted;
    for (const DocConfig& c : docConfigs()) {
        // The menu entry keeps this address and the page it opens keeps a reference to the same
        // object, so the elements of docConfigs() must stay in place as long as either is in use.
        const DocConfig* config = &c;
        menu.add({c.key, c.title, c.group, docIcon(c.icon, iconColor, 20), c.module,
                  [config](App& app, const OpenEntry&) -> QWidget* { return new DocListPage(app, *config); }});
    }
}

// Each factory picks out of the common FormArgs the fields its form needs; the others are ignored.
void goodsForms(Registry& r) {
    r.setFormFactory(FormClass::purchase, [](App& app, const FormArgs& a, QWidget* parent) {
        return openPurchaseForm(app, a.row, parent);
    });
    r.setFormFactory(FormClass::production, [](App& app, const FormArgs& a, QWidget* parent) {
        return openProductionForm(app, a.stage, a.row, parent);
    });
    r.setFormFactory(FormClass::transfer, [](App& app, const FormArgs& a, QWidget* parent) {
        return openTransferForm(app, a.toGodam, a.row, parent);
    });
    r.setFormFactory(FormClass::stock, [](App& app, const FormArgs& a, QWidget* parent) {
        return openStockForm(app, a.opening, a.row, parent);
    });
}

void moneyForms(Registry& r) {
    // The written return type makes the lambda return QWidget* rather than the type of the form it
    // creates.
    r.setFormFactory(FormClass::sale, [](App& app, const FormArgs& a, QWidget* parent) -> QWidget* {
        return new SaleForm(app, a.row, a.isReturn, parent);
    });
    r.setFormFactory(FormClass::payment, [](App& app, const FormArgs& a, QWidget* parent) -> QWidget* {
        return new PaymentForm(app, a.paymentKind, a.row, a.partyId, parent);
    });
    r.setFormFactory(FormClass::salary, [](App& app, const FormArgs& a, QWidget* parent) -> QWidget* {
        return new SalaryForm(app, a.row, parent);
    });
    r.setFormFactory(FormClass::openingBalance, [](App& app, const FormArgs& a, QWidget* parent) -> QWidget* {
        return new OpeningBalanceForm(app, a.row, parent);
    });
}

}  // namespace

void registerEntries(Registry& registry) {
    documentLists(registry.menu());
    goodsForms(registry);
    moneyForms(registry);
    registry.setPaymentFormOpener(openPaymentDialog);
}
