#pragma once
#include <QFrame>
#include <QList>
#include <QPair>
#include <QString>
#include <QWidget>

class QLabel;
class QVBoxLayout;
class FlowLayout;

// The frame of every menu page: the title as a headline with the actions
// beside it (flowing onto further lines when narrow), the body below
// taking the rest. 16 of padding.
class PageFrame : public QWidget {
    Q_OBJECT
public:
    PageFrame(const QString& title, const QList<QWidget*>& actions, QWidget* body,
              QWidget* parent = nullptr);
    void setTitle(const QString& title);
    QString title() const;
    void setActions(const QList<QWidget*>& actions);
    void setBody(QWidget* body);
    QWidget* body() const { return body_; }

private:
    QLabel* title_;
    QWidget* header_;
    FlowLayout* flow_;
    QVBoxLayout* layout_;
    QList<QWidget*> actions_;
    QWidget* body_ = nullptr;
};

// A card with 16 of padding. With a title: a heading line (the title and
// the trailing part at its right end), 14 below it the child. Without a
// title only the child; the trailing part is then not shown.
class SectionCard : public QFrame {
    Q_OBJECT
public:
    SectionCard(const QString& title, QWidget* child, QWidget* trailing = nullptr,
                QWidget* parent = nullptr);
    explicit SectionCard(QWidget* child, QWidget* parent = nullptr);
};

// Children side by side, 12 apart, aligned at their tops, each taking a
// share of the width in proportion to its flex (1 when not given).
class FieldRow : public QWidget {
    Q_OBJECT
public:
    FieldRow(const QList<QWidget*>& children, const QList<int>& flexes = {},
             QWidget* parent = nullptr);
};

// The message box above a form, in the error container colours; hidden
// while its text is empty, keeping the room of one line then.
class ErrorBox : public QWidget {
    Q_OBJECT
public:
    explicit ErrorBox(const QString& text = {}, QWidget* parent = nullptr);
    void setText(const QString& text);
    QString text() const;

private:
    QLabel* label_;
};

// One line of label and value pairs, in order, 28 apart, flowing onto
// further lines when narrow; each value in bold.
using TotalItems = QList<QPair<QString, QString>>;

class Totals : public QWidget {
    Q_OBJECT
public:
    explicit Totals(const TotalItems& items = {}, QWidget* parent = nullptr);
    void setItems(const TotalItems& items);
    const TotalItems& items() const { return items_; }

private:
    FlowLayout* flow_;
    TotalItems items_;
};
