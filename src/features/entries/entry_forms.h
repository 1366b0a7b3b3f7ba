#pragma once
#include "data/row.h"

#include <QList>
#include <QPair>
#include <QString>
#include <QWidget>
#include <optional>

class App;

// --- parts the entry forms share ------------------------------------------

// The trimmed text, or none when that is empty.
std::optional<QString> optText(const QString& text);

// --- openers ----------------------------------------------------------------

// Each makes the entry form of a new document (no saved row) or of a saved
// list row, not shown yet. A page form emits closed(bool saved); the stock
// form is a dialog whose Accepted result means it saved.
QWidget* openPurchaseForm(App& app, const OptRow& saved, QWidget* parent = nullptr);
QWidget* openProductionForm(App& app, const QString& stage, const OptRow& saved,
                            QWidget* parent = nullptr);
QWidget* openTransferForm(App& app, bool toGodam, const OptRow& saved, QWidget* parent = nullptr);
QWidget* openStockForm(App& app, bool opening, const OptRow& saved, QWidget* parent = nullptr);
