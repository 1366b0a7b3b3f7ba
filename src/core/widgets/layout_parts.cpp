/*
 * Builds the parts a screen is put together from: page frame, card, row of fields, message box and
 * line of totals. Each constructor sets up its layout and fixed labels. Those with changeable
 * content then pass the start values through their own setters, so first fill and later changes
 * take one path. Widgets handed in become children of the part through its layout, and those that
 * setActions or setBody replaces are deleted by the frame.
 */
#include "layout_parts.h"

#include "../theme.h"
#include "flow_layout.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

PageFrame::PageFrame(const QString& title, const QList<QWidget*>& actions, QWidget* body,
                     QWidget* parent)
    : QWidget(parent) {
    setObjectName("pageFrame");
    layout_ = new QVBoxLayout(this);
    layout_->setContentsMargins(16, 16, 16, 16);
    layout_->setSpacing(12);
    header_ = new QWidget(this);
    flow_ = new FlowLayout(header_, 12, 10);
    title_ = new QLabel(title, header_);
    title_->setObjectName("pageFrame.title");
    title_->setTextFormat(Qt::PlainText);
    title_->setFont(theme::headlineSmall());
    flow_->addWidget(title_);
    layout_->addWidget(header_);
    // The title already lies in the flow, so the actions come after it. Both setters start from
    // empty members here and have nothing to remove.
    setActions(actions);
    setBody(body);
}

void PageFrame::setTitle(const QString& title) { title_->setText(title); }
QString PageFrame::title() const { return title_->text(); }

// Replaces the actions, keeping the widgets found in both lists. From [A, B] to [B, C], A is
// deleted, B is taken out and put back, and C is added. The title is not in actions_, so it stays
// first. The entries must not be null.
void PageFrame::setActions(const QList<QWidget*>& actions) {
    // The deletion is deferred, so a button may replace the actions from within its own click.
    for (QWidget* a : actions_)
        if (!actions.contains(a)) a->deleteLater();
    // Kept widgets leave the flow too; otherwise they would lie in it twice and the new order
    // would not take effect.
    for (QWidget* a : actions_) flow_->removeWidget(a);
    actions_ = actions;
    for (QWidget* a : actions_) {
        a->setParent(header_);
        flow_->addWidget(a);
        // Moving a widget to another parent hides it.
        a->show();
    }
}

// Takes over the new body and deletes the old one. Null is allowed and leaves the page with its
// header alone.
void PageFrame::setBody(QWidget* body) {
    // Without this test, setting the same body again would schedule the widget in use for
    // deletion.
    if (body_ == body) return;
    if (body_) {
        layout_->removeWidget(body_);
        body_->deleteLater();
    }
    body_ = body;
    // The stretch of 1 gives the body all the height the header leaves.
    if (body_) layout_->addWidget(body_, 1);
}

SectionCard::SectionCard(const QString& title, QWidget* child, QWidget* trailing,
                         QWidget* parent)
    : QFrame(parent) {
    setObjectName("sectionCard");
    theme::setKind(this, "card");
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(16, 16, 16, 16);
    layout->setSpacing(14);
    if (!title.isEmpty()) {
        auto* head = new QHBoxLayout;
        head->setContentsMargins(0, 0, 0, 0);
        auto* label = new QLabel(title, this);
        label->setObjectName("sectionCard.title");
        label->setTextFormat(Qt::PlainText);
        label->setFont(theme::titleMedium());
        // The stretch pushes the trailing part to the right end.
        head->addWidget(label, 1);
        if (trailing) head->addWidget(trailing);
        layout->addLayout(head);
    } else if (trailing) {
        // Without a title the trailing part has no line to sit on.
        trailing->setParent(this);
        // It still belongs to the card and is deleted with it. The explicit hide is needed because
        // a child that was merely reparented would appear together with the card.
        trailing->hide();
    }
    if (child) layout->addWidget(child);
}

SectionCard::SectionCard(QWidget* child, QWidget* parent)
    : SectionCard(QString(), child, nullptr, parent) {}

FieldRow::FieldRow(const QList<QWidget*>& children, const QList<int>& flexes, QWidget* parent)
    : QWidget(parent) {
    setObjectName("fieldRow");
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(12);
    for (qsizetype i = 0; i < children.size(); ++i) {
        // A missing, zero or negative flex counts as 1. Three children with flexes {2, 0} get 2, 1
        // and 1: a row 424 wide has 400 left after two gaps of 12, shared as 200, 100 and 100.
        const int flex = i < flexes.size() && flexes[i] > 0 ? flexes[i] : 1;
        QWidget* c = children[i];
        // The width comes from the flexes alone, not from what each child
        // would like.
        QSizePolicy p = c->sizePolicy();
        p.setHorizontalPolicy(QSizePolicy::Ignored);
        p.setHorizontalStretch(flex);
        c->setSizePolicy(p);
        layout->addWidget(c, flex, Qt::AlignTop);
    }
}

ErrorBox::ErrorBox(const QString& text, QWidget* parent) : QWidget(parent) {
    setObjectName("errorBox");
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 14);
    label_ = new QLabel(this);
    label_->setObjectName("errorBox.text");
    label_->setTextFormat(Qt::PlainText);
    label_->setWordWrap(true);
    label_->setTextInteractionFlags(Qt::TextSelectableByMouse);
    theme::setKind(label_, "errorBox");
    layout->addWidget(label_);
    // Hidden, it keeps the room of one line, so a refusal that comes or goes
    // moves nothing under the mouse.
    QSizePolicy keep = sizePolicy();
    keep.setRetainSizeWhenHidden(true);
    setSizePolicy(keep);
    // Comes last, once the size policy is set, because an empty text hides the box at once.
    setText(text);
}

void ErrorBox::setText(const QString& text) {
    // A blank line while hidden measures the room it keeps.
    label_->setText(text.isEmpty() ? QStringLiteral(" ") : text);
    setVisible(!text.isEmpty());
}

// While hidden, the label holds only the blank placeholder, so the answer is empty. isHidden() is
// used rather than isVisible(), so a message set before the page is on screen is already reported.
QString ErrorBox::text() const { return isHidden() ? QString() : label_->text(); }

Totals::Totals(const TotalItems& items, QWidget* parent) : QWidget(parent) {
    setObjectName("totals");
    flow_ = new FlowLayout(this, 28, 8);
    setItems(items);
}

void Totals::setItems(const TotalItems& items) {
    items_ = items;
    // takeAt() hands over the item without deleting anything, so the item and its widget are both
    // deleted here. It returns null once the flow is empty, which ends the loop.
    while (QLayoutItem* item = flow_->takeAt(0)) {
        QWidget* w = item->widget();
        delete item;
        delete w;
    }
    for (const auto& [label, value] : items_) {
        auto* pair = new QWidget(this);
        pair->setObjectName("totals.item");
        auto* h = new QHBoxLayout(pair);
        h->setContentsMargins(0, 0, 0, 0);
        h->setSpacing(0);
        // The two blanks are the gap between label and value, since the pair's layout has no
        // spacing.
        auto* l = new QLabel(label + QStringLiteral("  "), pair);
        l->setObjectName("totals.label");
        l->setTextFormat(Qt::PlainText);
        l->setFont(theme::body());
        auto* v = new QLabel(value, pair);
        v->setObjectName("totals.value");
        v->setTextFormat(Qt::PlainText);
        QFont f = theme::titleMedium();
        f.setWeight(QFont::Bold);
        v->setFont(f);
        h->addWidget(l);
        h->addWidget(v);
        flow_->addWidget(pair);
        // A widget created under a parent already on screen starts hidden, so later calls of
        // setItems need this.
        pair->show();
    }
}
