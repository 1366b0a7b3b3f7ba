/*
 * Opens a payment dialog for a new payment, without waiting for it to close.
 */
#include "money_forms.h"

#include "payment_form.h"

void openPaymentDialog(App& app, QWidget* context, const QString& kind, const QString& partyId,
                       std::function<void(bool saved)> done) {
    // Without a context the dialog has no parent and stands as a window of its own.
    auto* form = new PaymentForm(app, kind, std::nullopt, partyId, context ? context->window() : nullptr);
    form->setAttribute(Qt::WA_DeleteOnClose);
    QObject::connect(form, &QDialog::finished, form, [done = std::move(done)](int result) {
        if (done) done(result == QDialog::Accepted);
    });
    form->open();
}

