#pragma once
#include <QLayout>
#include <QList>

// Lays its items out left to right and continues on a new line when the
// width runs out; the items of one line are centred on each other. From an
// item aligned right (Qt::AlignRight), the rest of its line sits against
// the right edge.
class FlowLayout : public QLayout {
public:
    FlowLayout(QWidget* parent, int hSpacing, int vSpacing);
    ~FlowLayout() override;

    void addItem(QLayoutItem* item) override;
    int count() const override;
    QLayoutItem* itemAt(int index) const override;
    QLayoutItem* takeAt(int index) override;
    Qt::Orientations expandingDirections() const override;
    bool hasHeightForWidth() const override;
    int heightForWidth(int width) const override;
    QSize minimumSize() const override;
    QSize sizeHint() const override;
    void setGeometry(const QRect& rect) override;

private:
    int doLayout(const QRect& rect, bool apply) const;
    QList<QLayoutItem*> items_;
    int hSpace_;
    int vSpace_;
};
