#pragma once
#include "core/entry_frame.h"
#include "core/picker.h"
#include "data/posting_types.h"
#include "data/row.h"

#include <QHash>
#include <QList>
#include <QMap>
#include <QString>
#include <optional>

class App;
class AppDb;
class DateField;
class Factory;
class NumField;
class Pick;
class QLabel;
class QLineEdit;
class QToolButton;
class QVBoxLayout;
class Segmented;
class LineField;

// One material line as typed. `key` stays with the line while others come
// and go.
struct PurchaseDraft {
    int key = 0;
    std::optional<QString> materialId;
    std::optional<QString> colorId;
    QString qty;   // in the material's unit
    QString rate;  // rupees per unit
    // The typed quantity to three decimals times the rate in paisa, rounded
    // as the engine books it (lineAmount).
    qint64 amount() const;
};

// What the purchase form edits and posts, without widgets.
class PurchaseFormState {
public:
    // `row` is the saved purchases row, none for a new purchase.
    PurchaseFormState(AppDb& db, Factory& factory, OptRow row);

    const OptRow& row() const { return row_; }
    // "New Material Purchase" or "Edit " and the number.
    static QString titleOf(const OptRow& row);
    QString title() const { return titleOf(row_); }

    QString date;
    QString kind;  // credit, cash or return
    std::optional<QString> supplier;
    QString bill;
    QString notes;

    // The lines: read once, at first use (one empty line for a new purchase).
    QList<PurchaseDraft>& lines();
    PurchaseDraft* line(int key);
    void addLine();
    // Does nothing while there is only one line.
    void removeLine(int key);
    // Choosing a material clears the line's colour.
    void setMaterial(int key, const std::optional<QString>& material);
    qint64 total();

    // Every material by id, read anew at each call.
    QMap<QString, Row> materials();
    // The materials a line may choose: the active ones and its own, by name.
    PickOptions materialChoices(const PurchaseDraft& line);
    bool hasColor(const std::optional<QString>& material);

    QList<PurchaseLine> postingLines();
    // Posts a new purchase or re-posts the saved one under its number.
    void save();

private:
    AppDb& db_;
    Factory& f_;
    OptRow row_;
    std::optional<QList<PurchaseDraft>> lines_;
    int nextKey_ = 1;
};

// The full-page form of a material purchase, cash purchase or return.
class PurchaseForm : public EntryPage {
    Q_OBJECT
public:
    PurchaseForm(App& app, OptRow row, QWidget* parent = nullptr);
    ~PurchaseForm() override;

    PurchaseFormState& state() { return *state_; }
    // Reads the masters again and shows the state, keeping every input.
    void refresh();

    Segmented* kindChoice() const { return kind_; }
    DateField* dateField() const { return date_; }
    Pick* supplierPick() const;
    LineField* billField() const { return bill_; }
    LineField* notesField() const { return notes_; }
    QPushButton* addLineButton() const { return addLine_; }

    struct LineWidgets {
        QWidget* row = nullptr;
        Pick* material = nullptr;
        Pick* color = nullptr;
        QLineEdit* noColor = nullptr;
        NumField* qty = nullptr;
        NumField* rate = nullptr;
        QLabel* amount = nullptr;
        QToolButton* remove = nullptr;
    };
    // The widgets of the lines, in line order.
    QList<LineWidgets> lineWidgets() const;

private:
    LineWidgets& widgetsOf(int key);

    App& app_;
    std::unique_ptr<PurchaseFormState> state_;
    Segmented* kind_;
    DateField* date_;
    Pick* supplier_;      // required: credit and return
    Pick* cashSupplier_;  // optional: cash
    LineField* bill_;
    LineField* notes_;
    QVBoxLayout* linesLayout_;
    QPushButton* addLine_;
    QHash<int, LineWidgets> widgets_;
};
