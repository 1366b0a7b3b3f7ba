#pragma once
#include "system_page.h"

#include <QDialog>
#include <QJsonArray>
#include <QList>
#include <QString>
#include <QWidget>
#include <optional>

class App;
class ErrorBox;
class QLabel;
class QProgressBar;
class QPushButton;
class QVBoxLayout;

// The "Add a new PC" dialog: where to go on the new PC, the server's address
// and the one-time code, which "Copy Code" puts on the clipboard.
class AddPcDialog : public QDialog {
    Q_OBJECT
public:
    AddPcDialog(const QString& address, const QString& code, QWidget* parent = nullptr);
    QString code() const { return code_; }

private:
    QString code_;
};

// The card "PCs of this unit" of a connected PC: Show / Refresh asks the
// server for the unit's PCs, Add PC for a code for a new one; one row per
// PC with its code, name, whether it is blocked, when it last sent, and
// "This PC" or Block / Allow. The list is asked for only when the user
// asks; while a later request runs the earlier answer stays on show.
class PcsCard : public QWidget {
    Q_OBJECT
public:
    // run: the page's runner, which shows the page busy while an action runs.
    using Runner = std::function<void(SystemPage::Action, const std::optional<QString>&)>;
    PcsCard(App& app, Runner run, QWidget* parent = nullptr);

    // Enables the buttons for the user's right and the page's busy state.
    void reload(bool canEdit, bool busy);
    void loadDevices();
    void addPc();
    void setActive(const QString& id, bool active);

    QPushButton* showButton() const { return show_; }
    QPushButton* addButton() const { return add_; }
    QLabel* hint() const { return hint_; }
    QProgressBar* progress() const { return progress_; }
    ErrorBox* error() const { return error_; }
    // The device rows on show, in the server's order.
    QList<QWidget*> rows() const { return rows_; }

private:
    void showDevices();

    App& app_;
    Runner run_;
    QPushButton* show_;
    QPushButton* add_;
    QLabel* hint_;
    QProgressBar* progress_;
    ErrorBox* error_;
    QWidget* list_;
    QVBoxLayout* listLayout_;
    QList<QWidget*> rows_;
    QList<QPushButton*> rowButtons_;
    bool asked_ = false;
    int request_ = 0;  // the newest request; older answers are dropped
    bool loading_ = false;
    std::optional<QJsonArray> devices_;
    std::optional<QString> failure_;
    bool canEdit_ = false;
};
