#include "money_forms.h"

#include "doc_kinds.h"
#include "opening_balance_form.h"
#include "payment_form.h"
#include "salary_form.h"
#include "sale_form.h"

#include "core/app.h"
#include "core/openers.h"


void openPaymentDialog(App& app, QWidget* context, const QString& kind, const QString& partyId,
                       std::function<void(bool saved)> done) {
    auto* form = new PaymentForm(app, kind, std::nullopt, partyId, context ? context->window() : nullptr);
    form->setAttribute(Qt::WA_DeleteOnClose);
    QObject::connect(form, &QDialog::finished, form, [done = std::move(done)](int result) {
        if (done) done(result == QDialog::Accepted);
    });
    form->open();
}

void registerMoneyForms() {
    setFormFactory(FormClass::sale, [](App& app, const FormArgs& a, QWidget* parent) -> QWidget* {
        return new SaleForm(app, a.row, a.isReturn, parent);
    });
    setFormFactory(FormClass::payment, [](App& app, const FormArgs& a, QWidget* parent) -> QWidget* {
        return new PaymentForm(app, a.paymentKind, a.row, a.partyId, parent);
    });
    setFormFactory(FormClass::salary, [](App& app, const FormArgs& a, QWidget* parent) -> QWidget* {
        return new SalaryForm(app, a.row, parent);
    });
    setFormFactory(FormClass::openingBalance, [](App& app, const FormArgs& a, QWidget* parent) -> QWidget* {
        return new OpeningBalanceForm(app, a.row, parent);
    });
    setPaymentFormOpener(openPaymentDialog);
}
