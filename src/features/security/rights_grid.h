#pragma once
#include <QCheckBox>
#include <QFrame>
#include <QHash>
#include <QString>

class RoleRights;
class QGridLayout;

// A check box that shows only what it is told: a press reports itself
// (clicked) but leaves the shown state alone, so the state always follows
// the rights it stands for.
class RightBox : public QCheckBox {
    Q_OBJECT
public:
    using QCheckBox::QCheckBox;

protected:
    void nextCheckState() override {}
};

// The rights of one role as a card of check boxes: a heading line ("Form",
// "All", then one three-state box per action) and one line per permission
// module (its label, its "All" box and one box per action). It only shows
// and reports presses; what a press does is the screen's business.
//
// Object names: "rights.heading.<action>", "rights.all.<MODULE>" and
// "rights.<MODULE>.<action>".
class RightsGrid : public QFrame {
    Q_OBJECT
public:
    explicit RightsGrid(QWidget* parent = nullptr);

    // Shows the rights; every box can be pressed only when `editable`.
    void setRights(const RoleRights& rights, bool editable);

    RightBox* cell(const QString& module, const QString& action) const;
    RightBox* all(const QString& module) const;
    RightBox* heading(const QString& action) const;

signals:
    // A box was pressed; `on` is the value it asks for (the opposite of
    // what it showed). A heading reports no value: the screen decides.
    void cellPressed(const QString& module, const QString& action, bool on);
    void allPressed(const QString& module, bool on);
    void headingPressed(const QString& action);

private:
    QHash<QString, RightBox*> boxes_;
};
