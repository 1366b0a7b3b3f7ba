#pragma once
// The dialog of that object name that is open on the screen, or null.
#include <QApplication>
#include <QDialog>
#include <QString>
#include <QWidget>

inline QDialog* shownDialog(const QString& name) {
    for (QWidget* w : QApplication::topLevelWidgets())
        if (auto* d = qobject_cast<QDialog*>(w); d && d->isVisible() && d->objectName() == name) return d;
    return nullptr;
}

// The modal dialog on top, else the last shown dialog, or null.
inline QDialog* topShownDialog() {
    if (auto* d = qobject_cast<QDialog*>(QApplication::activeModalWidget())) return d;
    QDialog* last = nullptr;
    for (QWidget* w : QApplication::topLevelWidgets())
        if (auto* d = qobject_cast<QDialog*>(w); d && d->isVisible()) last = d;
    return last;
}
