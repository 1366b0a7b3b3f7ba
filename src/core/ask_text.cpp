/*
 * Builds a small modal dialog around one input and reports the outcome through a callback instead
 * of blocking. Enter and the buttons only accept or reject the dialog; its finished signal is the
 * single place where the answer is worked out and given.
 */
#include "ask_text.h"

#include "form.h"
#include "messages.h"

#include <QDialog>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>
#include <memory>

QDialog* askText(QWidget* context, const QString& title, const QString& initial,
                 std::function<void(const std::optional<QString>&)> answered) {
    auto* dialog = new QDialog(context ? context->window() : nullptr);
    dialog->setObjectName("askText");
    // The dialog deletes itself once closed, so a caller that keeps the returned pointer should
    // hold it in a QPointer.
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->setWindowTitle(title);
    dialog->setModal(true);
    dialog->setMinimumWidth(360);

    auto* layout = new QVBoxLayout(dialog);
    layout->setContentsMargins(24, 20, 24, 16);
    layout->setSpacing(16);
    auto* input = new QLineEdit(initial, dialog);
    input->setObjectName("askText.input");
    layout->addWidget(input);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    QPushButton* cancel = makeButton(QStringLiteral("Cancel"), ButtonKind::text, dialog);
    cancel->setObjectName("askText.cancel");
    QPushButton* save = makeButton(QStringLiteral("Save"), ButtonKind::filled, dialog);
    save->setObjectName("askText.save");
    buttons->addWidget(cancel);
    buttons->addWidget(save);
    layout->addLayout(buttons);
    fitTitle(dialog);

    // The text as it stands after every edit; read once the dialog closes.
    auto text = std::make_shared<QString>(initial);
    // An input left untouched sends no textChanged; the answer is then the initial text set above.
    QObject::connect(input, &QLineEdit::textChanged, dialog,
                     [text](const QString& t) { *text = t; });
    QObject::connect(input, &QLineEdit::returnPressed, dialog, &QDialog::accept);
    QObject::connect(save, &QPushButton::clicked, dialog, &QDialog::accept);
    QObject::connect(cancel, &QPushButton::clicked, dialog, &QDialog::reject);

    QPointer<QWidget> guard(context);
    // A null guard alone could mean that no context was given or that it has been destroyed. Only
    // the second case drops the answer.
    const bool hadContext = context != nullptr;
    QObject::connect(dialog, &QDialog::finished, dialog,
                     [guard, hadContext, text, answered = std::move(answered)](int result) {
                         if (hadContext && !guard) return;
                         if (!answered) return;
                         const QString trimmed = text->trimmed();
                         // "  Box " is answered as "Box". Saving only blanks gives none, the same
                         // as "Cancel".
                         if (result == QDialog::Accepted && !trimmed.isEmpty())
                             answered(trimmed);
                         else
                             answered(std::nullopt);
                     });
    // open() returns at once, unlike exec(). The text is selected so that typing replaces it.
    dialog->open();
    input->setFocus();
    input->selectAll();
    return dialog;
}
