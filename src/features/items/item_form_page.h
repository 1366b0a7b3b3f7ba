#pragma once
#include "core/close_guard.h"
#include "core/form.h"
#include "data/row.h"
#include "item_form_state.h"

#include <QMap>
#include <QPointer>
#include <QStringList>
#include <QWidget>
#include <memory>
#include <optional>

class App;
class ChoiceField;
class ErrorBox;
class MasterFields;
class NumField;
class QGridLayout;
class QLabel;
class QPushButton;
class QScrollArea;
class QToolButton;
class QVBoxLayout;

// The full page on which one item is created or edited with its sizes and
// colours, its recipe and the barcodes of its variants. It closes with
// true after a save and false when it is left; the page does not remove
// itself: whoever opened it listens to closed() and takes it away.
class ItemFormPage : public QWidget, public UnsavedInput {
    Q_OBJECT
public:
    // `row` is the items row being edited, none for a new item.
    ItemFormPage(App& app, OptRow row, QWidget* parent = nullptr);
    ~ItemFormPage() override;

    ItemFormState& state() { return *state_; }
    QString title() const;
    QString errorText() const;
    bool isOpen() const { return open_; }
    // The result it closed with; none while it is open.
    std::optional<bool> result() const { return result_; }

    // Reads the database again and shows it, keeping what was typed.
    void reload();
    // "Save Item".
    void save();
    // The back button and the back keys: asks first when something changed.
    void leave();
    // Closing the window asks the same question while something changed.
    bool hasUnsavedInput() const override;
    QDialog* askToLeave(std::function<void(bool leave)> answered) override;
    // What a tap on a variant's barcode chip does.
    void askBarcode(const QString& sizeId, const QString& colorId);

signals:
    void closed(bool saved);

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    struct LineInputs {
        QWidget* row = nullptr;
        ChoiceField* material = nullptr;
        ChoiceField* stage = nullptr;
        ChoiceField* size = nullptr;
        ChoiceField* color = nullptr;
        NumField* qty = nullptr;
    };

    QWidget* section(const QString& title, const QString& help, QWidget* content);
    void buildMatrix();
    void buildRecipe();
    void buildBarcodes();
    LineInputs& inputsOf(int key);
    void finish(bool saved);
    void relayout(QWidget* from);

    App& app_;
    std::unique_ptr<ItemFormState> state_;
    Form form_;
    bool open_ = true;
    std::optional<bool> result_;

    QLabel* title_ = nullptr;
    QScrollArea* scroll_ = nullptr;
    QWidget* column_ = nullptr;
    ErrorBox* error_ = nullptr;
    MasterFields* details_ = nullptr;

    // Sizes & Colors: the grid is made anew only when the offered sizes or
    // colours change; otherwise its boxes are set to the ticked cells.
    QVBoxLayout* matrixSlot_ = nullptr;
    QPointer<QWidget> matrix_;
    QStringList gridSizes_;
    QStringList gridColors_;

    // Recipe: the inputs of each line stay with it, by the line's key.
    QVBoxLayout* recipeSlot_ = nullptr;
    QPointer<QLabel> noMaterials_;
    QPointer<QWidget> linesBox_;
    QVBoxLayout* linesLayout_ = nullptr;
    QPushButton* addLine_ = nullptr;
    QMap<int, LineInputs> lineInputs_;

    // Barcodes (existing items only).
    QWidget* barcodeSection_ = nullptr;
    QVBoxLayout* barcodeSlot_ = nullptr;
    QPointer<QWidget> chips_;
    Rows shownCodes_;
};

// How the items master list opens its rows: the item form for the row (none
// for a new item), already made and ready to show. The caller shows it as a
// page of its own, listens to closed(saved) and then removes it.
ItemFormPage* openItemForm(App& app, const OptRow& row, QWidget* parent = nullptr);
