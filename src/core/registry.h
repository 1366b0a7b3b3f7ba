#pragma once
#include "core/form_request.h"
#include "core/menu.h"
#include "core/openers.h"

#include <QHash>
#include <functional>
#include <memory>

class PrintService;

// Everything the features plug into one App: the menu pages, the entry
// forms, the openers between features and the print service. Each feature
// fills it from its one registration function (the application's page
// list calls them all); a test fills only what it needs or sets fakes.
// Two Apps in one process keep their own.
class Registry {
public:
    Registry();
    ~Registry();
    Registry(const Registry&) = delete;
    Registry& operator=(const Registry&) = delete;

    MenuRegistry& menu() { return menu_; }
    const MenuRegistry& menu() const { return menu_; }

    // Runs the registrations once; later calls do nothing.
    void plugIn(const std::function<void(Registry&)>& registerAll);

    // --- entry forms
    void setFormFactory(FormClass form, FormFactory factory);  // an empty factory removes it
    bool hasFormFactory(FormClass form) const;
    QWidget* makeForm(App& app, const FormRequest& request, QWidget* parent) const;

    // --- openers
    void setPaymentFormOpener(PaymentFormOpener opener) { paymentForm_ = std::move(opener); }
    const PaymentFormOpener& paymentFormOpener() const { return paymentForm_; }
    void setChangePasswordOpener(ChangePasswordOpener opener) { changePassword_ = std::move(opener); }
    void openChangePassword(QWidget* over, std::function<void()> closed = {}) const;
    void setRestoreOpener(RestoreOpener opener) { restore_ = std::move(opener); }
    void openRestore(QWidget* context) const;
    void setItemFormOpener(ItemFormOpener opener) { itemForm_ = std::move(opener); }
    const ItemFormOpener& itemFormOpener() const { return itemForm_; }

    // --- printing
    // The print service every print of this App goes through: the system's
    // own unless one was set (tests set a fake). Not owned; nullptr
    // restores the system's.
    PrintService& printService();
    void setPrintService(PrintService* service) { printOverride_ = service; }

private:
    MenuRegistry menu_;
    bool pluggedIn_ = false;
    QHash<int, FormFactory> forms_;
    PaymentFormOpener paymentForm_;
    ChangePasswordOpener changePassword_;
    RestoreOpener restore_;
    ItemFormOpener itemForm_;
    PrintService* printOverride_ = nullptr;
    std::unique_ptr<PrintService> system_;
};
