#pragma once
#include "core/form.h"
#include "data/row.h"

#include <QLineEdit>
#include <QList>
#include <QPair>
#include <QString>
#include <QWidget>
#include <optional>

class App;
class QButtonGroup;
class QPushButton;

// --- parts the entry forms share ------------------------------------------

// A one-line text input with its label above (notes, bill numbers).
class TextField : public FormField {
    Q_OBJECT
public:
    explicit TextField(const QString& label, const QString& text = {}, QWidget* parent = nullptr);
    QLineEdit* input() const { return input_; }
    QString text() const;

signals:
    void edited(const QString& text);

protected:
    QString checkedText() const override { return text(); }

private:
    QLineEdit* input_;
};

// A row of buttons of which exactly one is selected.
class Segmented : public QWidget {
    Q_OBJECT
public:
    Segmented(const QList<QPair<QString, QString>>& options, const QString& value,
              QWidget* parent = nullptr);
    QString value() const { return value_; }
    void setValue(const QString& key);
    QPushButton* button(const QString& key) const;
    // Presses the segment of that key as the user would.
    void choose(const QString& key);

signals:
    void chosen(const QString& key);

private:
    QList<QPair<QString, QPushButton*>> buttons_;
    QString value_;
};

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
