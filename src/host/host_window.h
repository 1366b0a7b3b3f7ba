#pragma once
#include <QPoint>
#include <QSize>
#include <QString>
#include <QWidget>

// The program's one window: made hidden, filled by the application module,
// shown once its first frame has been painted.
class HostWindow : public QWidget {
    Q_OBJECT
public:
    explicit HostWindow(QWidget* parent = nullptr);

    // Makes the native window, still hidden and titled, its frame placed at
    // origin and its content of the given size, both in 96-dpi units: Qt
    // scales them by the screen's device pixel ratio. False when no native
    // window could be made.
    bool createScaled(const QString& title, QPoint origin, QSize size);

    // Shows the window, normally or maximized, once its content is ready;
    // the first frame painted is announced by firstFrame().
    void reveal(bool maximized = false);

signals:
    void firstFrame();

protected:
    bool event(QEvent* e) override;

private:
    bool revealed_ = false;
    bool framed_ = false;
};
