#pragma once
#include <functional>

class QShortcut;
class QWidget;

// Where the keyboard starts on a screen, and the keys every form shares.

// Marks a widget that is not one of Qt's text, number or choice inputs as
// an input all the same (the picker's box).
void markInput(QWidget* w);
// Marks a widget that Enter and Space press as a button (a card that opens
// a page); its focus is drawn.
void markPressable(QWidget* w);
bool isPressable(const QWidget* w);
// Whether the widget takes typed or chosen values: a text, number, date or
// choice input, or a widget marked as one.
bool isInput(const QWidget* w);
// The first widget under root, in Tab order, that Tab can reach and that is
// an input; none when root holds no input.
QWidget* firstInput(QWidget* root);
// Gives the focus to the first input under root, unless an input under root
// has it already (a screen that chose where it starts keeps that); with no
// input under root, to the first widget Tab reaches there, else to root.
void focusFirstInput(QWidget* root);

// The same once the widgets just added under root have been shown (a
// widget added to a shown layout appears a moment later).
void focusFirstInputSoon(QWidget* root);

// Puts next in the Tab order right after the last widget under area (an
// "Add" button after the lines it adds, which are made after it).
void tabAfter(QWidget* area, QWidget* next);

// Makes every dialog of the program open with its first input focused
// (see focusFirstInput), whatever built it. Done once per process.
void installFocusRules();

// Ctrl+S under scope (the scope and its children, while its window is
// active) runs save, as the primary "Save" of the screen does.
QShortcut* saveShortcut(QWidget* scope, std::function<void()> save);
