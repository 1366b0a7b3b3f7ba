#pragma once
#include <QScrollArea>

// A scroll area as tall as what it holds, which grows and shrinks with it:
// its content is never cut. Past its maximum height it scrolls up and down;
// when its content is wider than it is (and sideways scrolling is on) it
// scrolls sideways and is taller by the scroll bar. Its width is the
// content's own, plus room for a vertical scroll bar so that the width does
// not change when scrolling starts. Put it in a dialog whose layout has the
// fixed-size constraint and the dialog fits its content.
class FitScrollArea : public QScrollArea {
public:
    explicit FitScrollArea(QWidget* parent = nullptr);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;

    // The height a dialog may take on the screen of w: most of it.
    static int screenRoom(const QWidget* w);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    int fittedHeight(int width) const;
    int preferredWidth() const;
};
