/*
 * Builds a table of check boxes once, from the lists of permission actions and modules, and
 * afterwards only repaints it. The constructor files the boxes in one hash under their object
 * names, and setRights() finds them again by the same names. A press changes nothing here: it goes
 * out as a signal, the owner changes the rights and calls setRights(), and only then does the box
 * look different. The two lists must therefore stay the same between construction and repainting.
 */
#include "rights_grid.h"

#include "role_rights.h"

#include "core/theme.h"
#include "data/modules.h"

#include <QFrame>
#include <QGridLayout>
#include <QLabel>
#include <QScrollArea>
#include <QVBoxLayout>

namespace {

QLabel* plainLabel(const QString& text, QWidget* parent, bool heading = false) {
    auto* l = new QLabel(text, parent);
    // Plain text keeps Qt from reading a label that looks like markup as rich text.
    l->setTextFormat(Qt::PlainText);
    if (heading) {
        l->setFont(theme::titleSmall());
        QPalette p = l->palette();
        p.setColor(QPalette::WindowText, theme::colors().muted);
        l->setPalette(p);
    }
    return l;
}

// A thin line under the heading and between module lines.
QFrame* rule(QWidget* parent) {
    auto* line = new QFrame(parent);
    line->setFixedHeight(1);
    line->setStyleSheet(QStringLiteral("background: %1;").arg(theme::colors().border.name()));
    return line;
}

// The constructor and cell() both build the name here, so the key under which a box is stored and
// the key it is looked up by cannot drift apart.
QString cellName(const QString& module, const QString& action) {
    return QStringLiteral("rights.") + module + QLatin1Char('.') + action;
}

}  // namespace

RightsGrid::RightsGrid(QWidget* parent) : QFrame(parent) {
    setObjectName("rights.grid");
    theme::setKind(this, "card");
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(4, 4, 4, 4);
    auto* scroll = new QScrollArea(this);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidgetResizable(true);
    outer->addWidget(scroll);

    auto* inner = new QWidget;
    inner->setObjectName("rightsBody");
    // Column 0 holds the labels, column 1 the "All" boxes and column 2 + c the action with index
    // c. Row 0 is the heading, row 1 the thin line, and the modules start at row 2.
    auto* grid = new QGridLayout(inner);
    grid->setContentsMargins(12, 8, 12, 8);
    grid->setHorizontalSpacing(24);
    grid->setVerticalSpacing(6);

    const auto& actions = permissionActions();
    grid->addWidget(plainLabel(QStringLiteral("Form"), inner, true), 0, 0);
    grid->addWidget(plainLabel(QStringLiteral("All"), inner, true), 0, 1);
    for (int c = 0; c < actions.size(); ++c) {
        const QString action = actions[c].key;
        auto* h = new RightBox(actions[c].label, inner);
        h->setObjectName(QStringLiteral("rights.heading.") + action);
        h->setTristate(true);
        h->setFont(theme::titleSmall());
        // The action is captured by value because the loop variable is long gone when the press
        // comes.
        connect(h, &QAbstractButton::clicked, this, [this, action] { emit headingPressed(action); });
        boxes_.insert(h->objectName(), h);
        grid->addWidget(h, 0, 2 + c);
    }
    // The span covers the label, the "All" column, the actions and the empty stretch column at the
    // right. With 4 actions that is 7 columns, 0 to 6.
    grid->addWidget(rule(inner), 1, 0, 1, 3 + int(actions.size()));

    int line = 2;
    for (const PermissionModule& m : modules()) {
        const QString module = m.key;
        grid->addWidget(plainLabel(m.label, inner), line, 0);
        auto* allBox = new RightBox(inner);
        allBox->setObjectName(QStringLiteral("rights.all.") + module);
        allBox->setAccessibleName(m.label + QStringLiteral(": All"));
        connect(allBox, &QAbstractButton::clicked, this, [this, module, allBox] {
            // RightBox does not toggle itself, so isChecked() still gives the value from before
            // the press and its opposite is what the user asks for. With an ordinary check box the
            // negation would be wrong, as that one has already changed when clicked is sent.
            emit allPressed(module, !allBox->isChecked());
        });
        boxes_.insert(allBox->objectName(), allBox);
        grid->addWidget(allBox, line, 1);
        for (int c = 0; c < actions.size(); ++c) {
            const QString action = actions[c].key;
            auto* box = new RightBox(inner);
            box->setObjectName(cellName(module, action));
            box->setAccessibleName(m.label + QStringLiteral(": ") + actions[c].label);
            connect(box, &QAbstractButton::clicked, this, [this, module, action, box] {
                emit cellPressed(module, action, !box->isChecked());
            });
            boxes_.insert(box->objectName(), box);
            grid->addWidget(box, line, 2 + c);
        }
        ++line;
    }
    // The boxes stand next to the labels; the spare width goes to the right.
    grid->setColumnStretch(2 + int(actions.size()), 1);
    // After the loop, line is the first row below the last module. Letting it take the spare
    // height keeps the rows together at the top.
    grid->setRowStretch(line, 1);
    // The scroll area takes ownership of the widget, which was created without a parent. Qt wants
    // the layout to be in place before this call, and the call itself turns on the widget's
    // background filling, so the lines that turn it off have to come later.
    scroll->setWidget(inner);
    // The card's own colour shows through the scrolling area.
    scroll->setStyleSheet(QStringLiteral("QScrollArea { background: transparent; }"));
    scroll->viewport()->setAutoFillBackground(false);
    inner->setAutoFillBackground(false);
    // The selector names this one widget, so the transparent background is not passed on to the
    // labels and boxes inside it.
    inner->setStyleSheet(QStringLiteral("#rightsBody { background: transparent; }"));
}

// Setting a state from code does not send clicked, so repainting never comes back as a press.
// Boxes are disabled but still show their state when editing is not allowed.
void RightsGrid::setRights(const RoleRights& rights, bool editable) {
    for (const PermissionAction& a : permissionActions()) {
        RightBox* h = heading(a.key);
        h->setCheckState(rights.headingState(a.key));
        h->setEnabled(editable);
    }
    for (const PermissionModule& m : modules()) {
        RightBox* allBox = all(m.key);
        allBox->setChecked(rights.hasAll(m.key));
        allBox->setEnabled(editable);
        for (const PermissionAction& a : permissionActions()) {
            RightBox* box = cell(m.key, a.key);
            box->setChecked(rights.has(m.key, a.key));
            box->setEnabled(editable);
        }
    }
}

// The hash gives a null pointer for a name it does not hold, so a caller with an unknown module or
// action has to check the result. The same goes for the two lookups below.
RightBox* RightsGrid::cell(const QString& module, const QString& action) const {
    return boxes_.value(cellName(module, action));
}

RightBox* RightsGrid::all(const QString& module) const {
    return boxes_.value(QStringLiteral("rights.all.") + module);
}

RightBox* RightsGrid::heading(const QString& action) const {
    return boxes_.value(QStringLiteral("rights.heading.") + action);
}
