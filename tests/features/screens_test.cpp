// Every page and dialog of the program, opened at 1280 x 720 on a unit with
// data in each of its modes, checked for what no assertion of a feature test
// sees: a part clipped by its parent or viewport, two bars over each other,
// a toggle that looks the same on and off, a dialog too narrow for its title
// or far larger than what it holds. Set SCREENS_SHOTS to a folder to get a
// PNG of every screen.
#include "core/registry.h"
#include "core/app.h"
#include "core/menu.h"
#include "core/messages.h"
#include "core/picker.h"
#include "core/widgets/date_field.h"
#include "core/widgets/focus_rules.h"
#include "core/widgets/layout_parts.h"
#include "data/factory.h"
#include "features/entries/doc_kinds.h"
#include "features/entries/doc_list_page.h"
#include "features/masters/master_defs.h"
#include "features/masters/master_list_page.h"
#include "features/pos/pos_page.h"
#include "features/pos/till_page.h"
#include "features/reports/report_catalogue.h"
#include "features/reports/report_view.h"
#include "features/security/role_permissions_page.h"
#include "features/security/users_page.h"
#include "features/stock/balances_page.h"
#include "features/stock/stock_page.h"
#include "core/theme.h"
#include "features/home/home_shell.h"
#include "main/root_view.h"
#include "support/shown_dialog.h"
#include "support/app_fixture.h"
#include "support/journal_seed.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QAbstractScrollArea>
#include <QAbstractSpinBox>
#include <QApplication>
#include <QButtonGroup>
#include <QCalendarWidget>
#include <QComboBox>
#include <QDialog>
#include <QDir>
#include <QFontDatabase>
#include <QHash>
#include <QHeaderView>
#include <QLabel>
#include <QLayout>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QRegularExpression>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QTabBar>
#include <QTableView>
#include <QTest>
#include <QVBoxLayout>
#include <gtest/gtest.h>
#include <functional>
#include <memory>
#include <optional>

#include "screen_rules.h"

namespace {

// --- the unit and the window ----------------------------------------------

void settle() {
    // One pass is not enough, because handling an event can post others: a click may delete a
    // widget, the delete may ask for a new layout, and the layout may move more parts. Three
    // rounds let such chains run out before a test looks at the result.
    for (int i = 0; i < 3; ++i) {
        QCoreApplication::processEvents();
        // Qt's processEvents leaves deleteLater() requests waiting when no event loop is running,
        // so they are sent by hand. Without this a closed page would still be found among the
        // window's children.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        // Layouts come after the deletes, so that the room a deleted widget leaves is closed up
        // before places are measured.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
    }
}

// The shown modal dialog on top, if any.
QDialog* topDialog() {
    // Settled first, so that a dialog the last step opened or closed is counted rightly.
    settle();
    return topShownDialog();
}

// Finds a named part at any depth under root. A missing part, or a null root, is recorded as a
// failure that does not stop the test, so callers must still check the result for null.
template <class T = QPushButton>
T* child(QWidget* root, const QString& name) {
    T* w = root ? root->findChild<T*>(name) : nullptr;
    if (!w) ADD_FAILURE() << "no " << name.toStdString();
    return w;
}

void click(QWidget* root, const QString& name) {
    // A missing button is already reported by child(). click() does nothing on a disabled button,
    // so the step after it would then find no change.
    if (auto* b = child<QAbstractButton>(root, name)) b->click();
    settle();
}

// Chooses in a search dialog what the search puts first.
void chooseIn(QDialog* d, const QString& search) {
    auto* pd = qobject_cast<PickDialog*>(d);
    // The cast gives null both when no dialog is open and when the open one is of another class,
    // so a step that failed earlier ends here with a message and not a crash.
    if (!pd) {
        ADD_FAILURE() << "no pick dialog";
        return;
    }
    pd->setSearch(search);
    QTest::keyClick(pd->searchInput(), Qt::Key_Return);
    settle();
}

void pick(QWidget* root, const QString& name, const QString& search) {
    // Relies on openDialog() returning while the dialog is still open, since the search is typed
    // into what it returns.
    if (auto* p = child<Pick>(root, name)) chooseIn(p->openDialog(), search);
}

// Runs the whole program in one window over a seeded unit. Each screen is reached through menu(),
// cover() and the helpers built on them, judged by check(), and cleared away by closeAll() before
// the next one opens.
class ScreensTest : public AppFixture {
protected:
    void SetUp() override {
        unit = std::make_unique<SeededUnit>();
        // The database is moved out of the unit into the fixture. The unit itself is kept, because
        // its ids, days and builder are used by addGoods() and by the screens.
        openDb(std::move(unit->db));
        // A fatal assertion inside openDb() returns only from openDb(), so SetUp has to look for
        // it and stop by itself. The window is then never made, which closeAll() allows for.
        if (HasFatalFailure()) return;
        setClock(&clock);
        addGoods();
        theme::apply(*qApp);
        window = std::make_unique<QWidget>();
        window->setObjectName("window");
        window->resize(1280, 720);
        auto* layout = new QVBoxLayout(window.get());
        layout->setContentsMargins(0, 0, 0, 0);
        // The window is the parent and so the owner; rootView is a plain pointer that must not be
        // used once the window is reset.
        rootView = new LoomdeskApp(*app, appPages(), window.get());
        layout->addWidget(rootView);
        window->show();
        // Focus and typed keys need an active window, and the offscreen platform may leave none
        // active.
        QApplication::setActiveWindow(window.get());
        settle();
    }
    void TearDown() override {
        // Dialogs and pages are closed while the window and the app they work with are still
        // there. Then the window goes, its pending deletes run, and only after that the unit and
        // the fixture's own parts.
        closeAll();
        window.reset();
        settle();
        unit.reset();
        AppFixture::TearDown();
        // The clock is a member of this fixture, so the pointer set in SetUp must be dropped
        // before the fixture is destroyed. It goes last so that the teardown above still has a
        // clock.
        setClock(nullptr);
    }

    // A garment of six colours in four sizes with barcodes and stock at the
    // godam, a machine and a held bill, beside the seeded days of business.
    void addGoods() {
        Factory& fa = f();
        UnitBuilder& b = *unit->b;
        QStringList colors{unit->red, unit->blue};
        for (const char* c : {"White", "Black", "Green", "Navy"}) colors << b.color(c);
        const QString sizeS = b.size("S", 0), sizeXL = b.size("XL", 3);
        const QString cat = b.category("Tops");
        polo = fa.saveMaster("items", Row{{"name", "Polo"}, {"category_id", cat}, {"segment", "gents"},
                                           {"retail_price", 150000}, {"wholesale_price", 120000},
                                           {"cutting_rate", 2000}, {"stitching_rate", 3000}});
        // Every colour is paired with every size: 2 seeded and 4 new colours by 4 sizes gives 24
        // cells, enough to fill the quantity grid of an entry page.
        QList<ColorSize> cells;
        for (const QString& c : colors)
            for (const QString& sz : {sizeS, unit->sizeM, unit->sizeL, sizeXL}) cells << ColorSize{c, sz};
        fa.setVariants(polo, cells);
        fa.saveRecipe(polo, {Row{{"material_id", unit->cloth}, {"stage", "cutting"}, {"qty_per_pc", 1.2}}});
        // The order by barcode fixes which variants come first, so barcodes[0] and barcodes[1]
        // name the same goods as variants[0] and variants[1] on every run.
        const Rows variants = db().query("SELECT id, barcode FROM variants WHERE item_id = ? ORDER BY barcode", {polo});
        for (const Row& v : variants) {
            fa.adjustStock({.stock = "ready", .location = unit->godam, .variant = v.text("id"), .qty = 10,
                            .value = 800000, .reason = "opening", .date = unit->day3});
            barcodes << v.text("barcode");
        }
        fa.saveMaster("machines", Row{{"name", "Juki 1"}});
        // Gives the "held bills" dialog a row to show. The label is free text, so its "2 pcs" is
        // kept in step with the qty of 2 by hand.
        fa.holdBill("Ali  (2 pcs)", QVariantMap{{"phone", ""}, {"name", "Ali"}, {"extra", ""}, {"percent", false},
                                                 {"lines", QVariantList{QVariantMap{{"id", variants[0].text("id")},
                                                                                    {"qty", 2}, {"discount", 0}}}}});
    }

    // Null whenever the root view shows something other than the home shell, as after sign-out, so
    // callers test it before use.
    HomeShell* shell() { return qobject_cast<HomeShell*>(rootView->page()); }
    QWidget* menu(const QString& key) {
        if (!shell()) {
            ADD_FAILURE() << "no home shell";
            return nullptr;
        }
        shell()->open(key);
        settle();
        // Read after settling, so that the pointer is to the page just opened and not to the one
        // it replaced.
        return shell()->page();
    }
    // The page laid over the window last (an entry form, a report).
    QWidget* cover() {
        // Children are listed in the order they were made or raised, so the last one that passes
        // is the topmost. The root view, the message bar and the glass are passed over; with
        // nothing laid over the window the result is null.
        QWidget* last = nullptr;
        for (QObject* o : window->children())
            if (auto* w = qobject_cast<QWidget*>(o); w && w != rootView && w->isVisible() &&
                                                     !qobject_cast<MessageBar*>(w) && w->objectName() != "cover.glass")
                last = w;
        return last;
    }
    // Opens the list of a kind and presses its i-th "New" button.
    void newForm(const QString& key, int i) {
        auto* list = qobject_cast<DocListPage*>(menu(key));
        // The cast is null when the menu entry opened no document list, and the index is checked
        // against the buttons really there, so a bad key or number fails with its name.
        if (!list || i >= list->newButtons().size()) {
            ADD_FAILURE() << "no new form " << i << " of " << key.toStdString();
            return;
        }
        list->newButtons()[i]->click();
        settle();
    }
    // Adds the garment to the quantity grid of the shown entry page.
    void addPolo() {
        click(cover(), "qtyGrid.addItem");
        // topDialog() settles and takes the dialog the click has just opened, so this must follow
        // the click directly.
        chooseIn(topDialog(), "polo");
    }
    PosPage* counter() { return qobject_cast<PosPage*>(menu("pos")); }
    // The counter with a bill of the first of the garment's variants.
    PosPage* counterWithLines(int lines = 2) {
        // Works as a scanner does: the code typed as keys, then Return. Each round uses another
        // barcode, so 2 gives two separate lines, barcodes[0] and barcodes[1]. The count must not
        // exceed the number of barcodes.
        PosPage* pos = counter();
        for (int i = 0; pos && i < lines; ++i) {
            QTest::keyClicks(pos->scanInput(), barcodes[i]);
            QTest::keyClick(pos->scanInput(), Qt::Key_Return);
        }
        settle();
        return pos;
    }
    // Closes every dialog and page laid over the window and goes home.
    void closeAll() {
        // Rejecting one dialog can bring up another, such as a question, so the sweep is repeated
        // until a round finds none. The limit of five keeps a dialog that returns each time from
        // hanging the test.
        for (int round = 0; round < 5; ++round) {
            bool any = false;
            for (QWidget* w : QApplication::topLevelWidgets())
                if (auto* d = qobject_cast<QDialog*>(w); d && d->isVisible()) {
                    // The same answer as Esc, so a screen is left without accepting what it shows.
                    d->reject();
                    any = true;
                }
            settle();
            if (!any) break;
        }
        // TearDown comes here even when SetUp stopped before making the window.
        if (!window) return;
        for (QObject* o : window->children())
            if (auto* w = qobject_cast<QWidget*>(o); w && w != rootView && !qobject_cast<MessageBar*>(w) &&
                                                     w->objectName() != "cover.glass") {
                // Hidden at once, so that cover() no longer takes it for the current page, but
                // deleted later: deleting it here would change the list of children this loop is
                // walking.
                w->hide();
                w->deleteLater();
            }
        settle();
        // There is no shell on the sign-in and setup pages, which is where the test ends.
        if (shell()) shell()->open("dashboard");
        settle();
        app->setPosDraft(std::nullopt);  // each screen starts with an empty bill
    }

    // Checks the window or dialog and keeps its picture when asked.
    void check(const QString& screen, QWidget* top) {
        // The order of the steps below matters: the picture and the look come first, while the
        // screen is as it opened; then the keys, which move the focus; last the messages and the
        // resize, which move the layout.
        settle();
        if (!top) {
            ADD_FAILURE() << screen.toStdString() << ": nothing shown";
            return;
        }
        const QString dir = qEnvironmentVariable("SCREENS_SHOTS");
        if (!dir.isEmpty()) {
            QString file = screen;
            // Each run of other characters becomes one underscore, so "pay by cash" is saved as
            // pay_by_cash.png. Names that differ only in such characters would write over each
            // other's picture.
            file.replace(QRegularExpression(QStringLiteral("[^A-Za-z0-9_-]+")), QStringLiteral("_"));
            top->grab().save(QDir(dir).filePath(file + QStringLiteral(".png")));
        }
        for (const QString& f : layoutFaults(top)) ADD_FAILURE() << screen.toStdString() << ": " << f.toStdString();
        checkKeys(screen, top);
        checkSteadyAndReachable(screen, top);
    }

    // The part of the window a screen's keys belong to: the dialog, the page
    // laid over the window, or the home shell's page.
    QWidget* keyScope(QWidget* top) {
        // A dialog stands before a page laid over the window, and that before the shell's page.
        // Sign-in and setup have none of these, so there the whole window is searched for the
        // first input.
        if (qobject_cast<QDialog*>(top)) return top;
        if (QWidget* page = cover()) return page;
        if (shell() && shell()->page()) return shell()->page();
        return top;
    }
    // The names in movedOn must match those given in EveryScreenFits and in the sign-in check
    // letter for letter. A screen renamed there alone is held to the strict rule again, that the
    // focus is on its first input.
    void checkKeys(const QString& screen, QWidget* top) {
        // Screens whose steps put the focus on later on purpose: new lines,
        // the password after a wrong one.
        static const QStringList movedOn{"edit item",
                                         "sign-in after a wrong password",
                                         "cutting with a garment",
                                         "stitching with a machine",
                                         "credit sale with a customer",
                                         "transfer with a garment",
                                         "purchase with lines"};
        // The starting focus is judged before tabFaults() presses Tab, which moves it.
        QStringList faults = startFaults(top, keyScope(top), movedOn.contains(screen));
        faults << tabFaults(top) << enterFaults(top);
        for (const QString& f : faults) ADD_FAILURE() << screen.toStdString() << ": " << f.toStdString();
    }
    // No button moves as messages come and go; on a small screen the
    // primary buttons are in sight; tables fill their cards.
    void checkSteadyAndReachable(const QString& screen, QWidget* top) {
        // Run at the full height, since movedByMessages() compares button places and a resize in
        // between would count as movement.
        QStringList faults = lookFaults(top) + movedByMessages(top);
        const QSize full = window->size();
        // The same 1280 x 688 that primaryOutOfReach() holds a dialog's height to; the two must be
        // changed together.
        window->resize(1280, 688);
        settle();
        faults << primaryOutOfReach(top);
        // Put back before the next screen, which is to open at 1280 x 720.
        window->resize(full);
        settle();
        for (const QString& f : faults) ADD_FAILURE() << screen.toStdString() << ": " << f.toStdString();
    }

    // The day on which the lists' period in EveryScreenFits ends, so the two dates belong
    // together.
    TickingClock clock{QDateTime(QDate(2025, 1, 8), QTime(10, 0))};
    std::unique_ptr<SeededUnit> unit;
    std::unique_ptr<QWidget> window;
    LoomdeskApp* rootView = nullptr;
    QString polo;
    QStringList barcodes;
};

// The setup page with a refusal laid over its heading: the card still fits
// and nothing of the form moves.
void refusedSetup(QWidget* win) {
    auto* box = win->findChild<ErrorBox*>("setup.error");
    auto* card = win->findChild<QScrollArea*>("authCard");
    if (!box || !card) {
        ADD_FAILURE() << "no setup error box";
        return;
    }
    // Taken before the refusal is set, as movedButtons() compares against it.
    const QHash<QAbstractButton*, QRect> before = buttonPlaces(win);
    box->setText(QStringLiteral("A unit already exists on this PC. Sign in instead."));
    settle();
    const QString dir = qEnvironmentVariable("SCREENS_SHOTS");
    if (!dir.isEmpty()) win->grab().save(QDir(dir).filePath(QStringLiteral("setup_refused.png")));
    for (const QString& f : layoutFaults(win) + movedButtons(win, before, QStringLiteral("setup refuses")))
        ADD_FAILURE() << "setup with a refusal: " << f.toStdString();
    // A scroll bar whose maximum is 0 has nowhere to go, so the whole card is in view.
    EXPECT_EQ(card->verticalScrollBar()->maximum(), 0) << "the refused setup card scrolls at 1280 x 720";
    // The box and the inputs have different parents, so both are mapped to the window's
    // coordinates before they are compared.
    const QRect shown(box->mapTo(win, QPoint(0, 0)), box->size());
    for (QWidget* input : win->findChildren<QLineEdit*>())
        if (input->isVisible())
            EXPECT_FALSE(shown.intersects(QRect(input->mapTo(win, QPoint(0, 0)), input->size())))
                << "the refusal covers " << nameOf(input, win).toStdString();
    // Cleared again, so that the join dialog is opened from a plain setup page.
    box->setText(QString());
    settle();
}

// First lists every screen with the steps that open it, then runs the list in order in one window.
// A failed check is recorded and the run goes on, so one run reports the faults of all screens.
TEST_F(ScreensTest, EveryScreenFits) {
    // A screen: its name and what opens it, giving the window or dialog
    // to look at.
    struct Screen {
        QString name;
        // Gives the window for a page and the dialog for a dialog. A null result is reported by
        // check() as nothing shown, so openers need not test for it.
        std::function<QWidget*()> open;
    };
    QList<Screen> screens;
    QWidget* const win = window.get();
    // The key is copied into the opener, which runs long after this loop and its variable are
    // gone.
    for (const MenuSlot& slot : menuOrder())
        screens << Screen{"menu " + slot.key, [this, key = slot.key, win] { menu(key); return win; }};
    for (const QString& kind : {"material", "wip", "ready"})
        screens << Screen{QString("stock ") + kind, [this, kind, win] {
                              if (auto* page = qobject_cast<StockPage*>(menu("stock"))) page->setKind(kind);
                              return win;
                          }};

    // Every "New" form of every kind of document, as it opens.
    for (const DocConfig& config : docConfigs())
        for (int i = 0; i < config.newForms.size(); ++i)
            screens << Screen{"new " + config.key + " " + config.newForms[i].label, [this, key = config.key, i, win] {
                                  // Some kinds open their form as a dialog, others as a page over
                                  // the window. With no dialog up the window is checked, and
                                  // keyScope() finds the page in it.
                                  newForm(key, i);
                                  QDialog* d = topDialog();
                                  return d ? static_cast<QWidget*>(d) : win;
                              }};
    // Entry pages with lines, and their modes.
    screens << Screen{"cutting with a garment", [this, win] { newForm("cutting", 0); addPolo(); return win; }};
    screens << Screen{"stitching with a machine", [this, win] {
        newForm("stitching", 0);
        pick(cover(), "production.machine", "juki");
        click(cover(), "production.addBundle");
        click(cover(), "production.addBundle");
        return win;
    }};
    screens << Screen{"credit sale with a customer", [this, win] {
        newForm("sales", 0);
        pick(cover(), "sale.customer", "bilal");
        addPolo();
        return win;
    }};
    screens << Screen{"transfer with a garment", [this, win] { newForm("transfers", 0); addPolo(); return win; }};
    screens << Screen{"purchase with lines", [this, win] {
        newForm("purchases", 0);
        click(cover(), "purchase.addLine");
        click(cover(), "purchase.addLine");
        return win;
    }};
    screens << Screen{"leave without saving", [this] {
        newForm("purchases", 0);
        click(cover(), "entry.cancel");
        return topDialog();
    }};
    // Saved documents: their details and their edit forms.
    for (const char* key : {"purchases", "cutting", "stitching", "pos_sales", "sales", "transfers"}) {
        screens << Screen{QString("details ") + key, [this, key] {
                              auto* list = qobject_cast<DocListPage*>(menu(key));
                              // Set before a row is tapped, so that the seeded documents are in
                              // the list when row 0 is asked for.
                              if (list) list->setPeriod("2025-01-01", "2025-01-08");
                              if (list && !list->tap(0)) ADD_FAILURE() << "no details";
                              return topDialog();
                          }};
    }
    for (const char* key : {"purchases", "cutting", "sales", "transfers", "recoveries"}) {
        screens << Screen{QString("edit ") + key, [this, key, win] {
                              auto* list = qobject_cast<DocListPage*>(menu(key));
                              if (list) list->setPeriod("2025-01-01", "2025-01-08");
                              if (list && !list->trigger(0, "Edit")) ADD_FAILURE() << "no edit";
                              QDialog* d = topDialog();
                              return d ? static_cast<QWidget*>(d) : win;
                          }};
    }

    // The master forms, and the item form new and with its grid and recipe.
    for (const MasterDef& def : masterDefs()) {
        // The item form is a page and not a dialog, so items get their own screens below;
        // topDialog() would find nothing for them.
        if (def.key == "items" || !def.managed) continue;
        screens << Screen{"new " + def.key, [this, key = def.key] {
                              click(menu(key), "masterList.new");
                              return topDialog();
                          }};
    }
    screens << Screen{"new item", [this, win] { click(menu("items"), "masterList.new"); return win; }};
    screens << Screen{"edit item", [this, win] {
        auto* list = qobject_cast<MasterListPage*>(menu("items"));
        // The garment from addGoods() is opened because it has the full grid of variants and a
        // recipe line to lay out.
        if (list) list->openRow(db().first("SELECT * FROM items WHERE id = ?", {polo}));
        settle();
        click(cover(), "itemForm.addLine");
        return win;
    }};

    // The counter in each of its modes, and its dialogs.
    screens << Screen{"counter with lines", [this, win] { counterWithLines(); return win; }};
    screens << Screen{"counter in return mode", [this, win] {
        if (PosPage* pos = counterWithLines()) pos->returnChip()->click();
        return win;
    }};
    screens << Screen{"counter with a percent discount", [this, win] {
        if (PosPage* pos = counterWithLines()) {
            pos->percentButton()->click();
            QTest::keyClicks(pos->extraInput(), "5");
        }
        return win;
    }};
    for (const char* mode : {"cash", "card", "split"})
        screens << Screen{QString("pay by ") + mode, [this, mode]() -> QWidget* {
                              // The opener names its return type because it returns both nullptr
                              // and a widget, from which none could be deduced.
                              PosPage* pos = counterWithLines();
                              if (!pos) return nullptr;
                              pos->pay();
                              QWidget* d = topDialog();
                              click(d, QString("pay.mode.") + mode);
                              return d;
                          }};
    screens << Screen{"refund", [this]() -> QWidget* {
        PosPage* pos = counterWithLines(1);
        if (!pos) return nullptr;
        // One piece is on the bill before the switch and two come back after it. At the garment's
        // one retail price that is 150000 - 300000 = -150000, so paying opens the refund.
        pos->toggleReturn();
        QTest::keyClicks(pos->scanInput(), barcodes[1]);
        QTest::keyClick(pos->scanInput(), Qt::Key_Return);
        QTest::keyClicks(pos->scanInput(), barcodes[1]);
        QTest::keyClick(pos->scanInput(), Qt::Key_Return);
        pos->pay();
        return topDialog();
    }};
    // A dialog of the counter, with lines on the bill or without.
    struct CounterDialog {
        const char* name;
        bool lines;
        std::function<void(PosPage*)> open;
    };
    const QList<CounterDialog> counterDialogs{
        {"line discount", true, [](PosPage* p) { p->discount(0); }},
        {"counter search", false, [](PosPage* p) { p->search(); }},
        {"recent sales", false, [](PosPage* p) { p->recent(); }},
        {"held bills", false, [](PosPage* p) { p->resume(); }},
        {"counter settings", false, [](PosPage* p) { p->settings(); }},
        {"clear the bill", true, [](PosPage* p) { p->askClear(); }},
    };
    for (const CounterDialog& d : counterDialogs)
        screens << Screen{d.name, [this, d]() -> QWidget* {
                              PosPage* pos = d.lines ? counterWithLines() : counter();
                              if (!pos) return nullptr;
                              d.open(pos);
                              return topDialog();
                          }};
    screens << Screen{"close the till", [this]() -> QWidget* {
        auto* till = qobject_cast<TillPage*>(menu("till"));
        if (!till) return nullptr;
        till->closeTill();
        return topDialog();
    }};

    // Every report, in each of its choices.
    for (const Rep& rep : reports()) {
        // The list starts with one empty choice, which is dropped when the report has its own. A
        // report without choices keeps it and is opened once, with nullopt; one with choices a and
        // b is opened as a and as b.
        QStringList choices{QString()};
        for (const auto& c : rep.choices) choices << c.first;
        if (!rep.choices.isEmpty()) choices.removeFirst();
        for (const QString& choice : choices)
            screens << Screen{"report " + rep.key + (choice.isEmpty() ? QString() : " " + choice),
                              [this, key = rep.key, choice, win] {
                                  openReport(menu("reports"), *app, key,
                                             choice.isEmpty() ? std::nullopt : std::optional<QString>(choice),
                                             unit->day1, unit->day3);
                                  return win;
                              }};
    }

    // Parties, stock history, people and rights.
    for (const char* key : {"customer_balances", "worker_balances", "supplier_balances"}) {
        screens << Screen{QString("ledger from ") + key, [this, key] {
                              if (auto* page = qobject_cast<BalancesPage*>(menu(key))) page->press(0, "Ledger");
                              return topDialog();
                          }};
    }
    screens << Screen{"receive from a customer", [this] {
        if (auto* page = qobject_cast<BalancesPage*>(menu("customer_balances"))) page->press(0, "Receive");
        return topDialog();
    }};
    screens << Screen{"stock history", [this] {
        if (auto* page = qobject_cast<StockPage*>(menu("stock"))) page->openHistory(0);
        return topDialog();
    }};
    screens << Screen{"new user", [this] {
        if (auto* page = qobject_cast<UsersPage*>(menu("users"))) page->openUser(std::nullopt);
        return topDialog();
    }};
    screens << Screen{"new role", [this] {
        if (auto* page = qobject_cast<RolePermissionsPage*>(menu("role_permissions"))) page->newRole();
        return topDialog();
    }};
    screens << Screen{"change password", [this] {
        app->registry().openChangePassword(menu("dashboard"));
        return topDialog();
    }};
    screens << Screen{"pick dialog", [this] {
        newForm("purchases", 0);
        // Left open on purpose, unlike pick(), because the dialog itself is the screen to check.
        if (auto* p = child<Pick>(cover(), "purchase.supplier")) p->openDialog();
        return topDialog();
    }};
    screens << Screen{"date picker", [this] {
        menu("daybook");
        if (auto* d = window->findChild<DateField*>()) d->openPicker();
        return topDialog();
    }};

    // With no till open: the counter's open-till card.
    screens << Screen{"open the till", [this, win] {
        // Must stay the last of the list: it really closes the shift, while the counter screens
        // before it need an open one. "close the till" only shows its dialog, which closeAll()
        // rejects. The cash given is the expected sum, so the count shows no difference.
        f().closeTill(unit->day3, f().expectedCash(*f().currentShift()), QString("count"));
        menu("pos");
        return win;
    }};

    for (const Screen& screen : screens) {
        QWidget* top = screen.open();
        check(screen.name, top);
        // Brings back the dashboard and an empty bill, so that no screen depends on what the one
        // before it left.
        closeAll();
    }

    // Before sign-in: the sign-in page after a wrong password, and the
    // setup page with its join dialog on a PC without a unit.
    app->logout();
    settle();
    if (auto* password = window->findChild<QWidget*>("login.password")) {
        // The input is looked up inside its named field, since the inner name belongs to the kind
        // of field and not to this one.
        QTest::keyClicks(child<QLineEdit>(window->findChild<QWidget*>("login.userName"), "lineField.input"), "admin");
        QTest::keyClicks(child<QLineEdit>(password, "passwordField.input"), "wrong");
        QTest::keyClick(child<QLineEdit>(password, "passwordField.input"), Qt::Key_Return);
    }
    check("sign-in after a wrong password", win);
    // Without its unit_id row the PC counts as having no unit, and refresh() then goes to the
    // setup page. The sign-in check has to come before this.
    db().tx([&] { db().exec("DELETE FROM local_settings WHERE key = 'unit_id'"); });
    app->refresh();
    settle();
    check("setup", win);
    if (auto* card = child<QScrollArea>(win, "authCard"))
        EXPECT_EQ(card->verticalScrollBar()->maximum(), 0) << "the setup card scrolls at 1280 x 720";
    refusedSetup(win);
    // Comes after refusedSetup(), which needs the setup page with no dialog over it.
    click(win, "setup.connect");
    check("join", topDialog());
}

}  // namespace
