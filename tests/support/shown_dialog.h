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
