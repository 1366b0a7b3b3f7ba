/*
 * Holds the form factories and openers that features register and calls them on request; a form
 * without a factory gives nullptr, and openRestore without an opener does nothing.
 */
#include "registry.h"

#include "core/app.h"
#include "core/print/cups_print_service.h"

Registry::Registry() = default;
Registry::~Registry() = default;

void Registry::plugIn(const std::function<void(Registry&)>& registerAll) {
    if (pluggedIn_ || !registerAll) return;
    // Set before the call, so a registerAll that calls plugIn again is not run twice.
    pluggedIn_ = true;
    registerAll(*this);
}

void Registry::setFormFactory(FormClass form, FormFactory factory) {
    if (factory) forms_.insert(int(form), std::move(factory));
    else forms_.remove(int(form));
}

bool Registry::hasFormFactory(FormClass form) const { return forms_.contains(int(form)); }

QWidget* Registry::makeForm(App& app, const FormRequest& request, QWidget* parent) const {
    const auto it = forms_.constFind(int(request.form));
    if (it == forms_.constEnd()) return nullptr;
    return (*it)(app, request.args, parent);
}

QWidget* makeForm(App& app, const FormRequest& request, QWidget* parent) {
    return app.registry().makeForm(app, request, parent);
}

void Registry::openChangePassword(QWidget* over, std::function<void()> closed) const {
    // Without an opener, closed is never called.
    if (changePassword_) changePassword_(over, std::move(closed));
}

void Registry::openRestore(QWidget* context) const {
    if (restore_) restore_(context);
}

PrintService& Registry::printService() {
    if (printOverride_) return *printOverride_;
    // Built on first need, so an App whose override is set beforehand does not create it.
    if (!system_) system_ = std::make_unique<CupsPrintService>();
    return *system_;
}
