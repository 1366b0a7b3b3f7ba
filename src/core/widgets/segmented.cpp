/*
 * Builds a checkable button for each option and keeps value_ and the checked states in step. A
 * click and a call to choose take the same path, setValue and then chosen; setValue alone does not
 * emit chosen, so a handler may call it without a loop.
 */
#include "segmented.h"

#include "core/form.h"

#include <QHBoxLayout>
#include <QPushButton>

Segmented::Segmented(const Options& options, const QString& value, QWidget* parent)
    : Segmented(options, value, Look{}, parent) {}

Segmented::Segmented(const Options& options, const QString& value, const Look& look, QWidget* parent)
    : QWidget(parent), value_(value) {
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    for (const auto& o : options) {
        QPushButton* b = makeButton(o.second, ButtonKind::outlined, this);
        b->setObjectName(look.namePrefix + o.first);
        b->setCheckable(true);
        layout->addWidget(b);
        buttons_.append({o.first, b});
        const QString key = o.first;
        connect(b, &QPushButton::clicked, this, [this, key] { choose(key); });
    }
    if (look.packed) layout->addStretch(1);
    setValue(value);
}

void Segmented::setValue(const QString& key) {
    value_ = key;
    // A click on the button already chosen toggles it off, and this pass checks it again. A key
    // without a button leaves none checked, though value_ still takes it.
    for (const auto& b : buttons_) b.second->setChecked(b.first == key);
}

QPushButton* Segmented::button(const QString& key) const {
    for (const auto& b : buttons_)
        if (b.first == key) return b.second;
    return nullptr;
}

QList<QPushButton*> Segmented::buttons() const {
    QList<QPushButton*> out;
    for (const auto& b : buttons_) out << b.second;
    return out;
}

void Segmented::choose(const QString& key) {
    setValue(key);
    emit chosen(key);
}
