#pragma once
#include <QDialog>
#include <QString>

class App;
class Pick;
class QLabel;
class QLineEdit;
class QPushButton;

// "POS Settings (this computer)": the location the counter sells from, the
// receipt footer and the receipt printer, in this PC's local settings. The
// printer choice is stored when it is made; the rest only by "Save".
class PosSettingsDialog : public QDialog {
    Q_OBJECT
public:
    PosSettingsDialog(App& app, QWidget* parent = nullptr);

    Pick* locationPick() const { return location_; }
    QLineEdit* footerInput() const { return footer_; }
    QLabel* printerLabel() const { return printer_; }
    QPushButton* clearPrinterButton() const { return clearPrinter_; }
    const QString& chosenLocation() const { return locationId_; }
    void save();
    void selectPrinter();
    void clearPrinter();

private:
    void render();
    App& app_;
    QString locationId_;
    Pick* location_;
    QLineEdit* footer_;
    QLabel* printer_;
    QPushButton* clearPrinter_;
};
