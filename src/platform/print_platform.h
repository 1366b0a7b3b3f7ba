#pragma once

class QWidget;

// The host's printing service as the application receives it. The print
// service proper (listing printers, sending PDF bytes, the print dialog)
// lives with the application's printing code; the host hands in only what
// belongs to the window: the widget that print dialogs are parented to.
class PrintPlatform {
public:
    virtual ~PrintPlatform() = default;
    virtual QWidget* dialogParent() const = 0;
};

// The print platform of one window.
class WindowPrintPlatform : public PrintPlatform {
public:
    explicit WindowPrintPlatform(QWidget* window) : window_(window) {}
    QWidget* dialogParent() const override { return window_; }

private:
    QWidget* window_;
};
