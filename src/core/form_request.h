#pragma once
#include "data/row.h"

#include <QString>
#include <functional>
#include <optional>

class App;
class QWidget;

// The entry form classes that the document lists open. The entries
// feature registers a factory for each class in the App's registry; a
// class without one offers no "New" buttons and no Edit.
enum class FormClass { production, purchase, sale, transfer, payment, salary, openingBalance, stock };

// What a form's constructor takes. Each class reads only its own fields.
struct FormArgs {
    QString stage{};               // production: "cutting" or "stitching"
    bool isReturn = false;         // sale
    bool toGodam = false;          // transfer: a new form's title and default locations
    QString paymentKind{};         // payment
    bool opening = false;          // stock: opening stock rather than an adjustment
    OptRow row{};                  // the saved list row when editing
    std::optional<QString> partyId{};  // payment opened from a balances page
};

struct FormRequest {
    FormClass form = FormClass::purchase;
    FormArgs args{};
};

// Makes a form that has not been shown yet: a full-page form is a widget
// with the signal closed(bool) (as EntryPage); any other form is a QDialog
// whose Accepted result means it saved.
using FormFactory = std::function<QWidget*(App& app, const FormArgs& args, QWidget* parent)>;

// The form of the request from the App's registry, or nullptr when its
// class has no factory.
QWidget* makeForm(App& app, const FormRequest& request, QWidget* parent);
