/*
 * Registers the opener that lays an item form over the list's window, then on closed hides it,
 * schedules its deletion and passes the result to `done`.
 */
#include "items_feature.h"

#include "core/widgets/focus_rules.h"
#include "item_form_page.h"

#include "core/registry.h"
#include "core/widgets/cover.h"

void registerItems(Registry& registry) {
    registry.setItemFormOpener([](App& app, QWidget* context, const OptRow& row,
                         std::function<void(bool)> done) {
        ItemFormPage* page = openItemForm(app, row, context ? context->window() : nullptr);
        coverWindow(page, context);
        QObject::connect(page, &ItemFormPage::closed, page, [page, done](bool saved) {
            page->hide();
            // Deferred because the page is still emitting closed() here.
            page->deleteLater();
            if (done) done(saved);
        });
        page->show();
        page->raise();
        focusFirstInput(page);
    });
}
