#pragma once

class QWidget;

// Full pages laid over the window (the entry pages, the item form). A
// window may have one top bar (the home shell's app bar with the unit, the
// sync badge and the user): a page covers the window below it, and the bar
// stays in view, though it takes no clicks while a page lies over it, so
// nothing there (signing out, another page) can pull the screen away from
// under an unsaved entry.

// Marks bar as its window's top bar.
void markTopBar(QWidget* bar);

// Lays page over the window of context (making it a child of that window)
// and keeps it there, the window's size less its top bar, while the window
// resizes. The page paints its own background. It stays until it is
// deleted; hiding it also frees the top bar again.
void coverWindow(QWidget* page, QWidget* context);
