#pragma once
#include "qty_grid.h"

#include "core/entry_frame.h"
#include "core/picker.h"
#include "data/factory.h"
#include "data/posting_types.h"
#include "data/row.h"

#include <QHash>
#include <QSet>
#include <QList>
#include <QPair>
#include <QString>
#include <memory>
#include <optional>

class App;
class AppDb;
class DateField;
class ErrorBox;
class Factory;
class NumField;
class Pick;
class QGridLayout;
class QLabel;
class QLineEdit;
class QToolButton;
class QVBoxLayout;
class SectionCard;
class LineField;

// One stitching line as typed: the cut-goods variant and four inputs.
struct BundleDraft {
    int key = 0;
    std::optional<QString> variantId;
    QString bundles;
    QString perBundle;
    QString total;
    QString rate;  // rupees per piece
};

// One cut-goods choice of the stitching lines.
struct CutChoice {
    QString variantId;
    QString text;   // item, colour, size and the pieces cut
    qint64 cut = 0; // cut pieces at the main godam, without this document
};

// One row of the material card.
struct MaterialRowView {
    MaterialKey key;
    QString name;       // material, and two blanks and the colour
    double byRecipe = 0;
    QString uom;
    double inGodam = 0;
    double balanceAfter = 0;
};

// What the material card shows: the recipe error, or the rows.
struct MaterialCardView {
    std::optional<QString> error;
    QList<MaterialRowView> rows;
};

// What the cutting and stitching form edits and posts, without widgets.
// What it reads for the figures (recipes, material stock and names, the
// cut goods, the worker's kind) is read once and kept, so a keystroke is
// worked out from memory; forget() drops it (a change notice).
class ProductionFormState {
public:
    // `stage` is "cutting" or "stitching"; `row` the saved production_docs
    // row, none for a new document.
    ProductionFormState(AppDb& db, Factory& factory, QString stage, OptRow row);

    static QString titleOf(const QString& stage, const OptRow& row);
    bool cutting() const { return stage_ == QLatin1String("cutting"); }
    const QString& stage() const { return stage_; }
    std::optional<QString> docId() const;

    QString date;
    std::optional<QString> staff;
    std::optional<QString> machine;
    QString notes;
    QtyBlockList blocks;
    QList<BundleDraft> bundles;
    // "Actually Used" per material; a missing or empty input means the
    // recipe quantity.
    QList<QPair<MaterialKey, QString>> usedQty;

    // Reads the saved lines and corrected materials, once.
    void load();
    // Drops what was read for the figures, so it is read again when asked.
    void forget();
    // Reads what the figures of every variant on the form could need (its
    // recipe, the materials' names and stock), for the variants not read
    // yet: done when cards or lines are added, so that no keystroke reads.
    void prepare();

    QList<WorkLine> lines() const;
    qint64 pieces() const;
    // Whether the chosen staff member earns wages (true while none is chosen).
    bool earnsWages();
    qint64 wages();

    // --- stitching lines
    BundleDraft* bundle(int key);
    void addBundle();
    // Does nothing while there is only one line.
    void removeBundle(int key);
    // Choosing cut goods sets the line's rate to the item's stitching rate.
    void chooseVariant(int key, const QString& variantId);
    void setBundles(int key, const QString& text);
    void setPerBundle(int key, const QString& text);
    // Typing the total clears the bundle figures.
    void setTotal(int key, const QString& text);
    QList<CutChoice> cutChoices();
    // Whether the line's variant is asked for more than it has cut pieces.
    bool moreThanCut(int key, const QList<CutChoice>& choices) const;

    // --- material
    QString& used(const MaterialKey& key);
    bool hasUsed(const MaterialKey& key) const;
    MaterialCardView materialCard();
    QMap<MaterialKey, double> actualUsed();

    // Staff the worker pick offers.
    PickOptions workers();

    void save();

private:
    void multiply(BundleDraft& b);
    QString godam();
    // The name, unit and stock of a material, read once.
    void remember(const MaterialKey& key);

    AppDb& db_;
    Factory& f_;
    QString stage_;
    OptRow row_;
    bool loaded_ = false;
    int nextKey_ = 1;
    // Read once and kept (see forget).
    RecipeReads recipes_;
    std::optional<QString> godam_;
    QHash<QString, double> materialStock_;    // by material and colour
    QHash<QString, QString> materialNames_;   // by material and colour: name and unit
    QHash<QString, QString> materialUnits_;
    std::optional<QList<CutChoice>> cut_;     // every variant with cut goods
    std::optional<QString> wagesOf_;          // the staff member of earns_
    bool earns_ = true;
    QSet<QString> prepared_;                  // variants whose needs are read
};

// The full-page form of a cutting or stitching document.
class ProductionForm : public EntryPage {
    Q_OBJECT
public:
    ProductionForm(App& app, QString stage, OptRow row, QWidget* parent = nullptr);
    ~ProductionForm() override;

    ProductionFormState& state() { return *state_; }
    // Reads the pick lists, items, recipes and stock again and shows the
    // state (opening, a change notice).
    void refresh();
    // Shows the state from what was read; a keystroke reads nothing.
    void update();

    DateField* dateField() const { return date_; }
    Pick* workerPick() const { return worker_; }
    Pick* machinePick() const { return machine_; }
    LineField* notesField() const { return notes_; }
    QtyBlocks* grid() const { return grid_; }
    QPushButton* addBundleButton() const { return addBundle_; }
    ErrorBox* recipeError() const { return recipeError_; }
    SectionCard* materialCard() const { return materialCard_; }

    struct BundleWidgets {
        QWidget* row = nullptr;
        Pick* variant = nullptr;
        NumField* bundles = nullptr;
        NumField* perBundle = nullptr;
        NumField* total = nullptr;
        QLabel* moreThanCut = nullptr;
        NumField* rate = nullptr;
        QLabel* amount = nullptr;
        QToolButton* remove = nullptr;
    };
    QList<BundleWidgets> bundleWidgets() const;

    struct MaterialWidgets {
        QLabel* name = nullptr;
        QLabel* byRecipe = nullptr;
        QLineEdit* used = nullptr;
        QLabel* inGodam = nullptr;
        QLabel* after = nullptr;
    };
    // The material rows shown, in order.
    QList<MaterialWidgets> materialRows() const;

private:
    BundleWidgets& bundleWidgetsOf(int key);
    void refreshBundles();
    void refreshMaterials();

    App& app_;
    std::unique_ptr<ProductionFormState> state_;
    DateField* date_;
    Pick* worker_;
    Pick* machine_ = nullptr;
    LineField* notes_;
    QtyBlocks* grid_ = nullptr;
    QVBoxLayout* bundlesLayout_ = nullptr;
    QPushButton* addBundle_ = nullptr;
    QHash<int, BundleWidgets> bundleWidgets_;
    ErrorBox* recipeError_;
    SectionCard* materialCard_;
    QGridLayout* materialTable_;
    QList<MaterialKey> shownKeys_;
    QList<MaterialWidgets> materialWidgets_;
};
