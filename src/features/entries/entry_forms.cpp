#include "entry_forms.h"

#include "adjustment_form.h"
#include "doc_kinds.h"
#include "production_form.h"
#include "purchase_form.h"
#include "transfer_form.h"

#include "core/app.h"

#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>

// --- shared parts -------------------------------------------------------------

TextField::TextField(const QString& label, const QString& text, QWidget* parent)
    : FormField(label, parent) {
    input_ = new QLineEdit(text, this);
    setInput(input_);
    connect(input_, &QLineEdit::textEdited, this, [this](const QString& t) {
        userEdited();
        emit edited(t);
    });
}

QString TextField::text() const { return input_->text(); }

Segmented::Segmented(const QList<QPair<QString, QString>>& options, const QString& value,
                     QWidget* parent)
    : QWidget(parent), value_(value) {
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    for (const auto& o : options) {
        QPushButton* b = makeButton(o.second, ButtonKind::outlined, this);
        b->setObjectName(QStringLiteral("segment.") + o.first);
        b->setCheckable(true);
        layout->addWidget(b);
        buttons_.append({o.first, b});
        const QString key = o.first;
        connect(b, &QPushButton::clicked, this, [this, key] { choose(key); });
    }
    layout->addStretch(1);
    setValue(value);
}

void Segmented::setValue(const QString& key) {
    value_ = key;
    for (const auto& b : buttons_) {
        const bool on = b.first == key;
        b.second->setChecked(on);
    }
}

QPushButton* Segmented::button(const QString& key) const {
    for (const auto& b : buttons_)
        if (b.first == key) return b.second;
    return nullptr;
}

void Segmented::choose(const QString& key) {
    setValue(key);
    emit chosen(key);
}

std::optional<QString> optText(const QString& text) {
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
    return new TransferForm(app, saved, toGodam, parent);
}

QWidget* openStockForm(App& app, bool opening, const OptRow& saved, QWidget* parent) {
    return new StockForm(app, opening, saved, parent);
}

