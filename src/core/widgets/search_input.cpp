#include "search_input.h"

#include "../theme.h"
#include "icons.h"

#include <QAction>
#include <QLineEdit>

QLineEdit* makeSearchInput(const QString& objectName, int width, QWidget* parent) {
    auto* input = new QLineEdit(parent);
    input->setObjectName(objectName);
    input->setPlaceholderText(QStringLiteral("Search..."));
    input->setFixedWidth(width);
    input->addAction(icon(Icon::search), QLineEdit::LeadingPosition);
    // Our own clear button rather than the style's: it is drawn like the
    // other icons of the screens.
    QAction* clear = input->addAction(icon(Icon::clear, theme::colors().muted, 18), QLineEdit::TrailingPosition);
    clear->setObjectName(QStringLiteral("searchInput.clear"));
    clear->setVisible(false);
    QObject::connect(clear, &QAction::triggered, input, &QLineEdit::clear);
    QObject::connect(input, &QLineEdit::textChanged, clear,
                     [clear](const QString& text) { clear->setVisible(!text.isEmpty()); });
    return input;
}
