#pragma once
#include <QString>

class QLineEdit;
class QWidget;

// The search input of a list page: "Search..." until something is typed,
// the search icon in front, and a clear button (one of our drawn icons)
// behind the text while there is any.
QLineEdit* makeSearchInput(const QString& objectName, int width, QWidget* parent = nullptr);
