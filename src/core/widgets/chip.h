#pragma once
#include <QString>

class QPushButton;
class QWidget;

// A filter chip: an outlined button that stays pressed while its filter
// is on ("Show void", "Show inactive", "Return"). Listen to toggled(bool)
// or clicked().
QPushButton* makeChip(const QString& text, const QString& objectName, QWidget* parent = nullptr);
