/*
 * Builds the chip on makeButton's outlined button, adding the object name and the checkable state.
 */
#include "chip.h"

#include "core/form.h"

#include <QPushButton>

QPushButton* makeChip(const QString& text, const QString& objectName, QWidget* parent) {
    QPushButton* b = makeButton(text, ButtonKind::outlined, parent);
    b->setObjectName(objectName);
    b->setCheckable(true);
    return b;
}
