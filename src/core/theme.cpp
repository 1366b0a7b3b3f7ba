/*
 * Gives the application its look: one set of colours feeds both a palette and a style sheet, and
 * apply() installs the two. The sheet's rules select widgets by the kind property that setKind()
 * writes, so the strings passed there must match those in styleSheet(). The font helpers start
 * from the application font at each call and return copies, so a later change of that font does
 * not alter a font already handed out.
 */
#include "theme.h"

#include <QApplication>
#include <QLabel>
#include <QPalette>
#include <QStyle>
#include <QStyleFactory>
#include <QWidget>

namespace theme {

const Colors& colors() {
    // One constant instance, built at the first call; references to it stay valid while the
    // program runs.
    static const Colors c;
    return c;
}

QString styleSheet() {
    const Colors& c = colors();
    // Gives #rrggbb without alpha: the primary colour becomes #1f5f8b.
    auto hex = [](const QColor& q) { return q.name(QColor::HexRgb); };
    QString s;
    s += QStringLiteral("QPushButton { padding: 6px 14px; border-radius: 6px; }\n");
    s += QStringLiteral("QPushButton[kind=\"text\"] { border: none; background: transparent; color: %1; }\n")
             .arg(hex(c.primary));
    s += QStringLiteral("QPushButton[kind=\"text\"]:hover { background: %1; }\n").arg(hex(c.background));
    s += QStringLiteral("QPushButton[kind=\"outlined\"] { border: 1px solid %1; background: %2; color: %3; }\n")
             .arg(hex(c.primary), hex(c.surface), hex(c.primary));
    s += QStringLiteral("QPushButton[kind=\"filled\"] { border: none; background: %1; color: %2; }\n")
             .arg(hex(c.primary), hex(c.onPrimary));
    s += QStringLiteral("QPushButton[kind=\"danger\"] { border: none; background: %1; color: %2; }\n")
             .arg(hex(c.error), hex(c.onError));
    // A style sheet that draws buttons drops the style's own pressed look,
    // so a toggle (chip, segment, mode) shows that it is on here: filled in
    // the primary colour, whatever its kind.
    s += QStringLiteral("QPushButton:checked { border: 1px solid %1; background: %1; color: %2; }\n")
             .arg(hex(c.primary), hex(c.onPrimary));
    // The hover rule for text buttons names a kind and a state, which outranks the plain :checked
    // rule. These selectors name the kind as well, so a toggle that is on keeps its primary fill
    // under the mouse.
    s += QStringLiteral("QPushButton[kind=\"text\"]:checked, QPushButton[kind=\"outlined\"]:checked, "
                        "QPushButton[kind=\"text\"]:checked:hover, QPushButton[kind=\"outlined\"]:checked:hover "
                        "{ border: 1px solid %1; background: %1; color: %2; }\n")
             .arg(hex(c.primary), hex(c.onPrimary));
    // Weighs the same as a rule with only a kind and wins by standing later; placed above those
    // rules, disabled buttons would keep the colours of their kind.
    s += QStringLiteral("QPushButton:disabled { background: %1; color: %2; }\n")
             .arg(hex(c.border), hex(c.disabled));
    s += QStringLiteral("QListView[kind=\"pickList\"]::item { padding: 4px 8px; }\n");
    s += QStringLiteral("QHeaderView::section { padding: 6px 12px; border: none; border-bottom: 1px solid %1; background: %2; }\n")
             .arg(hex(c.border), hex(c.surface));
    // QLabel is a QFrame too, so the kind in the selector is what keeps this border off ordinary
    // labels.
    s += QStringLiteral("QFrame[kind=\"card\"] { background: %1; border: 1px solid %2; border-radius: 12px; }\n")
             .arg(hex(c.surface), hex(c.border));
    // A card that Enter opens shows where Tab has reached.
    s += QStringLiteral("QFrame[kind=\"card\"][pressable=\"true\"]:focus { border: 2px solid %1; }\n").arg(hex(c.primary));
    s += QStringLiteral("QLabel[kind=\"errorBox\"] { background: %1; color: %2; border-radius: 8px; padding: 10px; }\n")
             .arg(hex(c.errorContainer), hex(c.onErrorContainer));
    s += QStringLiteral("QLabel[kind=\"fieldMessage\"] { color: %1; }\n").arg(hex(c.error));
    s += QStringLiteral("QLabel[kind=\"fieldHelper\"] { color: %1; }\n").arg(hex(c.muted));
    s += QStringLiteral("QFrame[kind=\"messageBar\"] { background: %1; border-radius: 6px; }\n")
             .arg(hex(c.message));
    s += QStringLiteral("QFrame[kind=\"messageBarError\"] { background: %1; border-radius: 6px; }\n")
             .arg(hex(c.error));
    // Reaches labels at any depth inside the bar, so they need no kind of their own.
    s += QStringLiteral("QFrame[kind=\"messageBar\"] QLabel { color: %1; }\n").arg(hex(c.onMessage));
    s += QStringLiteral("QFrame[kind=\"messageBarError\"] QLabel { color: %1; }\n").arg(hex(c.onError));
    s += QStringLiteral("QFrame[kind=\"bottomBar\"] { background: %1; border-top: 1px solid %2; }\n")
             .arg(hex(c.surface), hex(c.border));
    return s;
}

void apply(QApplication& app) {
    // When Fusion cannot be created the current style stays, and the colours below still apply.
    if (QStyle* fusion = QStyleFactory::create(QStringLiteral("Fusion"))) app.setStyle(fusion);
    const Colors& c = colors();
    // Read after the style is set, so roles not listed below come from the new style's own
    // palette.
    QPalette p = app.style()->standardPalette();
    p.setColor(QPalette::Window, c.background);
    p.setColor(QPalette::WindowText, c.text);
    p.setColor(QPalette::Base, c.surface);
    p.setColor(QPalette::AlternateBase, c.background);
    p.setColor(QPalette::Text, c.text);
    p.setColor(QPalette::Button, c.surface);
    p.setColor(QPalette::ButtonText, c.text);
    p.setColor(QPalette::Highlight, c.primary);
    p.setColor(QPalette::HighlightedText, c.onPrimary);
    p.setColor(QPalette::PlaceholderText, c.muted);
    // setColor without a group writes every group, so the disabled shades have to follow the
    // general ones or be overwritten.
    p.setColor(QPalette::Disabled, QPalette::Text, c.disabled);
    p.setColor(QPalette::Disabled, QPalette::WindowText, c.disabled);
    p.setColor(QPalette::Disabled, QPalette::ButtonText, c.disabled);
    app.setPalette(p);
    app.setStyleSheet(styleSheet());
}

QFont headlineSmall() {
    QFont f = QApplication::font();
    // A 10 pt application font gives 16 pt. The font must be sized in points, as one sized in
    // pixels reports -1 here.
    f.setPointSizeF(f.pointSizeF() * 1.6);
    return f;
}

QFont titleMedium() {
    QFont f = QApplication::font();
    f.setPointSizeF(f.pointSizeF() * 1.15);
    f.setWeight(QFont::Medium);
    return f;
}

// Keeps the body size and differs by weight alone.
QFont titleSmall() {
    QFont f = QApplication::font();
    f.setWeight(QFont::Medium);
    return f;
}

QFont body() { return QApplication::font(); }

void setTextColor(QLabel* label, const QColor& color) {
    // Starts from the label's own palette to keep its other roles. Where a style sheet rule sets
    // the label's colour, that rule wins over this one.
    QPalette p = label->palette();
    p.setColor(QPalette::WindowText, color);
    label->setPalette(p);
}

void setKind(QWidget* w, const char* kind) {
    w->setProperty("kind", QString::fromLatin1(kind));
    // Qt does not match property selectors again when a dynamic property changes; polishing anew
    // makes the rules for the new kind take hold.
    w->style()->unpolish(w);
    w->style()->polish(w);
}

}  // namespace theme
