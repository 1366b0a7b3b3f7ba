#pragma once
#include <QColor>
#include <QFont>
#include <QString>

class QApplication;
class QLabel;
class QWidget;

// The one look of the application: Fusion style, one palette and one style
// sheet. Widgets mark what they are with the dynamic property "kind"
// (buttons: text, outlined, filled, danger; frames: card, errorBox,
// messageBar), and the style sheet draws each kind.
namespace theme {

struct Colors {
    QColor primary{0x1f, 0x5f, 0x8b};
    QColor onPrimary{0xff, 0xff, 0xff};
    QColor background{0xf4, 0xf6, 0xf8};
    QColor surface{0xff, 0xff, 0xff};
    QColor text{0x1d, 0x23, 0x2b};
    QColor muted{0x5f, 0x6b, 0x78};
    QColor disabled{0x9a, 0xa3, 0xad};
    QColor border{0xd7, 0xdd, 0xe3};
    QColor error{0xb3, 0x26, 0x1e};
    QColor onError{0xff, 0xff, 0xff};
    QColor errorContainer{0xf9, 0xde, 0xdc};
    QColor onErrorContainer{0x41, 0x0e, 0x0b};
    QColor message{0x32, 0x36, 0x3b};
    QColor onMessage{0xf5, 0xf5, 0xf5};
};

const Colors& colors();
QString styleSheet();
// Fusion style, the palette and the style sheet for the whole application.
void apply(QApplication& app);

// Text styles.
QFont headlineSmall();
QFont titleMedium();
QFont titleSmall();
QFont body();

// Sets the "kind" property and lets the style sheet draw the widget anew.
void setKind(QWidget* w, const char* kind);

// The colour a label writes its text in.
void setTextColor(QLabel* label, const QColor& color);

}  // namespace theme
