#pragma once
#include "master_defs.h"

#include "data/row.h"

#include <QDialog>
#include <QPointer>
#include <functional>
#include <optional>

class App;
class ErrorBox;
class MasterFields;
class QPushButton;
class QScrollArea;
class QVBoxLayout;

// The dialog in which a row of any master but items is added or edited.
// "Save" saves through the posting engine and closes; for a new row "Save &
// New" saves and offers fresh inputs for the next one. A refusal stays in
// the dialog's error box with the user's input kept. Closing in any way
// gives whether at least one row was saved.
class MasterFormDialog : public QDialog {
    Q_OBJECT
public:
    MasterFormDialog(App& app, const MasterDef& def, const OptRow& row, QWidget* parent = nullptr);

    const MasterDef& definition() const { return def_; }
    bool isNew() const { return !row_; }
    MasterFields* fields() const { return fields_; }
    QString errorText() const;
    bool saved() const { return saved_; }
    int savedCount() const { return savedCount_; }

    // "Save" (another false) and "Save & New" (another true).
    void save(bool another);
    // Closes with the saved flag as the result (Cancel, Close, Escape).
    void reject() override;

    QPushButton* cancelButton() const { return cancel_; }
    QPushButton* saveNewButton() const { return saveNew_; }
    QPushButton* saveButton() const { return save_; }

private:
    void makeFields(const Row& values);

    App& app_;
    const MasterDef& def_;
    OptRow row_;
    ErrorBox* error_;
    QScrollArea* scroll_;
    QVBoxLayout* column_;
    MasterFields* fields_ = nullptr;
    QPushButton* cancel_;
    QPushButton* saveNew_ = nullptr;
    QPushButton* save_;
    bool saved_ = false;
    int savedCount_ = 0;
};

// Opens the dialog over the context without blocking and calls `done` once
// when it closes: true when at least one row was saved in it. `done` is not
// called when the context has gone away meanwhile.
QPointer<MasterFormDialog> showMasterForm(App& app, QWidget* context, const MasterDef& def,
                                          const OptRow& row, std::function<void(bool)> done);
