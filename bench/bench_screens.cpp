// The screens over five years of a busy workshop, each figure beside the same
// screen over one month of the same shape (same masters, same daily volumes),
// in one run: the keystroke of the entry grids, Stock in Hand, the counter
// (with a change notice from another PC's pull), the document lists (a
// month, a year and five years of bills: to the first rows shown, to every
// row read, and the longest the event loop was held while they were read),
// the dashboard and the daybook.
//
// The generated units (bench/support/large_unit) are only read: the screens
// run over copies of them in LOOMDESK_BENCH_WORK, since the counter opens a
// till and holds bills. The five-year unit must exist in LOOMDESK_BENCH_DIR
// (default /tmp/loomdesk-bench); this program does not generate it. Run
// with QT_QPA_PLATFORM=offscreen (set when unset).
#include "core/app.h"
#include "core/widgets/row_table.h"
#include "data/clock.h"
#include "data/factory.h"
#include "data/reports.h"
#include "features/entries/doc_list_page.h"
#include "features/entries/production_form.h"
#include "features/entries/qty_grid.h"
#include "features/entries/sale_form.h"
#include "features/entries/transfer_form.h"
#include "features/home/dashboard.h"
#include "features/pos/pos_page.h"
#include "features/reports/daybook_page.h"
#include "features/stock/stock_page.h"
#include "support/large_unit.h"
#include "support/best_times.h"
#include "support/loop_watch.h"

#include <QApplication>
#include <QDir>
#include <QEventLoop>
#include <QFile>
#include <QLineEdit>
#include <QListView>
#include <QPixmap>
#include <QRegularExpression>
#include <QTableView>
#include <QTest>
#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <cstdio>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace {

const QDate kLast = largeunit::lastDay();
FixedClock theClock(QDateTime(kLast, QTime(12, 0), Qt::UTC));

// One unit with its App and a shown window.
struct Unit {
    std::string label;
    std::unique_ptr<App> app;
    std::unique_ptr<QWidget> root;
    QString godam, barcode;
    QStringList items;  // active items with variants and a cutting recipe
};

Unit openUnit(const std::string& label, const largeunit::Shape& shape) {
    Unit u;
    u.label = label;
    const QString path = largeunit::workingCopy(shape, QStringLiteral("screens-"));
    u.app = std::make_unique<App>(AppDb::open(path), QString());
    AppDb& db = u.app->db();
    db.setUserId(db.scalar(QStringLiteral("SELECT id FROM users WHERE username = 'admin'")).toString());
    u.godam = db.godamId();
    // A till of this PC, so the counter shows its bill.
    if (!u.app->factory().currentShift()) u.app->factory().openTill(largeunit::iso(kLast), 0);
    db.removeSetting(QStringLiteral("pos_location"));
    // A variant with stock at the godam, from the middle of the catalogue.
    u.barcode = db.scalar(QStringLiteral("SELECT v.barcode FROM variants v JOIN items i ON i.id = v.item_id "
                                         "WHERE v.is_active = 1 AND i.is_active = 1 AND i.retail_price > 0 "
                                         "AND v.barcode IS NOT NULL ORDER BY v.barcode LIMIT 1 OFFSET 20000"))
                    .toString();
    for (const Row& r : db.query(QStringLiteral(
             "SELECT i.id FROM items i WHERE i.is_active = 1 AND EXISTS (SELECT 1 FROM variants v "
             "WHERE v.item_id = i.id AND v.is_active = 1) AND EXISTS (SELECT 1 FROM recipe_lines r "
             "WHERE r.item_id = i.id AND r.stage = 'cutting' AND r.is_active = 1) ORDER BY i.name LIMIT 30")))
        u.items << r.text(QStringLiteral("id"));
    u.root = std::make_unique<QWidget>();
    u.app->attachTo(u.root.get());
    u.root->resize(1280, 720);
    u.root->show();
    QApplication::processEvents();
    return u;
}

// What one screen figure measures and its goal on the five-year unit (0:
// a figure shown beside the others to explain them, without a goal).
struct Figure {
    std::string name;
    std::function<void(benchmark::State&, Unit&)> run;
    double goalMs;
    // The figure is a time the run measures itself (SetIterationTime).
    bool manual = false;
};

void settle() { QApplication::processEvents(); }

// The texts of a search field while the text is typed letter by letter,
// then cleared.
QStringList typing(const QString& typed) {
    QStringList states;
    for (qsizetype n = 1; n <= typed.size(); ++n) states << typed.left(n);
    states << QString();
    return states;
}

// A keystroke in the first cell of the last card: a digit, then Backspace.
void typeInGrid(benchmark::State& state, QtyBlocks* grid) {
    QtyCard* card = grid->cards().last();
    const QList<QLineEdit*> cells = card->findChildren<QLineEdit*>(QRegularExpression(QStringLiteral("^q-")));
    QLineEdit* cell = cells.isEmpty() ? nullptr : cells.first();
    if (!cell) {
        state.SkipWithError("no cell");
        return;
    }
    cell->setFocus();
    bool digit = true;
    for (auto _ : state) {
        QTest::keyClick(cell, digit ? Qt::Key_1 : Qt::Key_Backspace);
        settle();
        digit = !digit;
    }
}

void gridOf(benchmark::State& state, Unit& u, QWidget* form, QtyBlocks* grid, int cards) {
    form->resize(1280, 720);
    form->show();
    for (int i = 0; i < cards && i < u.items.size(); ++i) grid->addBlock(u.items[i]);
    settle();
    typeInGrid(state, grid);
    delete form;
}

// A page of the unit's App shown at 1280 x 720, its first drawing done.
template <class Page, class... Args>
std::unique_ptr<Page> shown(Unit& u, Args&&... args) {
    auto p = std::make_unique<Page>(*u.app, std::forward<Args>(args)..., u.root.get());
    p->resize(1280, 720);
    p->show();
    settle();
    return p;
}

std::unique_ptr<StockPage> stockPage(Unit& u) { return shown<StockPage>(u); }
std::unique_ptr<PosPage> counter(Unit& u) { return shown<PosPage>(u); }
std::unique_ptr<DocListPage> bills(Unit& u) { return shown<DocListPage>(u, docConfig(QStringLiteral("pos_sales"))); }

void closeDialog(QDialog* d) {
    if (!d) return;
    d->reject();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

// A dialog opened and drawn; closing it is not measured.
void openDialog(benchmark::State& state, const std::function<void()>& open, const std::function<QDialog*()>& dialog) {
    for (auto _ : state) {
        open();
        settle();
        state.PauseTiming();
        closeDialog(dialog());
        state.ResumeTiming();
    }
}

// Each keystroke of typed into a search field, then the field cleared, over
// and over, with the view drawn after each.
void typeSearch(benchmark::State& state, QLineEdit* input, const QString& typed, QWidget* drawn) {
    const QStringList states = typing(typed);
    qsizetype next = 0;
    for (auto _ : state) {
        input->setText(states[next]);
        next = (next + 1) % states.size();
        QPixmap frame = drawn->grab();
        benchmark::DoNotOptimize(frame);
    }
}

// The periods of the document-list figures: this month, and the year to
// the unit's last day.
QString monthFirst() { return largeunit::iso(QDate(kLast.year(), kLast.month(), 1)); }
QString yearFirst() { return largeunit::iso(kLast.addYears(-1).addDays(1)); }
QString fiveYearsFirst() { return largeunit::iso(kLast.addYears(-5).addDays(1)); }

// The bills of a period as the list reads them, and as it keeps them.
void billRows(benchmark::State& state, Unit& u, const QString& first) {
    for (auto _ : state)
        benchmark::DoNotOptimize(
            readDocListRows(u.app->db(), docConfig(QStringLiteral("pos_sales")), first, largeunit::iso(kLast)));
}

void billsKept(benchmark::State& state, Unit& u, const QString& first) {
    DocList list(docConfig(QStringLiteral("pos_sales")));
    for (auto _ : state) {
        list.read(u.app->db(), first, largeunit::iso(kLast));
        benchmark::DoNotOptimize(list.rows());
    }
}

// A period of bills chosen on a shown list and read to its first day,
// with the event loop turning (the list reads it in slices between turns):
// the time to everything shown, or with gap the longest the loop was held
// meanwhile (the first slice's read and drawing included). The rows at the
// end are checked against one read of the whole period.
void billsLoaded(benchmark::State& state, Unit& u, const QString& first, bool gap) {
    auto page = bills(u);
    const QString last = largeunit::iso(kLast);
    double worstGap = 0;
    for (auto _ : state) {
        QEventLoop loop;
        QObject::connect(page.get(), &DocListPage::loaded, &loop, &QEventLoop::quit);
        LoopWatch watch;
        page->setPeriod(first, last);
        if (page->loading()) loop.exec();
        watch.end();
        QPixmap frame = page->grab();
        benchmark::DoNotOptimize(frame);
        worstGap = std::max(worstGap, watch.maxGapMs());
        if (gap) state.SetIterationTime(watch.maxGapMs() / 1000.0);
    }
    state.counters["rows"] = double(page->list().rows().size());
    state.counters["max_gap_ms"] = worstGap;
    const Rows whole = readDocListRows(u.app->db(), docConfig(QStringLiteral("pos_sales")), first, last);
    bool same = whole.size() == page->list().rows().size();
    for (qsizetype r = 0; same && r < whole.size(); ++r)
        same = whole[r].values() == page->list().rows()[r].values();
    if (!same) state.SkipWithError("the rows read in slices differ from one read of the period");
}

// A page's rebuild, drawn.
template <class Page>
void rebuilt(benchmark::State& state, Page& page) {
    for (auto _ : state) {
        page.reload();
        QPixmap frame = page.grab();
        benchmark::DoNotOptimize(frame);
    }
}

const std::vector<Figure>& figures() {
    static const std::vector<Figure> list{
        {"CuttingGridKeystroke30Cards",
         [](benchmark::State& s, Unit& u) {
             auto* f = new ProductionForm(*u.app, QStringLiteral("cutting"), std::nullopt, u.root.get());
             gridOf(s, u, f, f->grid(), 30);
         },
         16},
        {"CreditSaleGridKeystroke",
         [](benchmark::State& s, Unit& u) {
             auto* f = new SaleForm(*u.app, std::nullopt, false, u.root.get());
             gridOf(s, u, f, f->grid(), 10);
         },
         16},
        {"TransferGridKeystroke",
         [](benchmark::State& s, Unit& u) {
             auto* f = new TransferForm(*u.app, std::nullopt, false, u.root.get());
             f->state().from = u.godam;
             f->update();
             gridOf(s, u, f, f->grid(), 10);
         },
         16},
        {"StockInHandOpen",
         [](benchmark::State& s, Unit& u) {
             for (auto _ : s) {
                 auto p = stockPage(u);
                 QPixmap frame = p->grab();
                 benchmark::DoNotOptimize(frame);
                 s.PauseTiming();
                 p.reset();
                 s.ResumeTiming();
             }
         },
         100},
        // The page's read of the store alone (its buckets; the names it
        // holds itself): what of the opening belongs to the database.
        {"StockInHandQuery",
         [](benchmark::State& s, Unit& u) {
             size_t rows = 0;
             for (auto _ : s) {
                 rows = 0;
                 u.app->reports().goodsBuckets(QStringLiteral("ready"), std::nullopt,
                                               [&rows](const AppDb::Cells&) { ++rows; });
             }
             s.counters["rows"] = double(rows);
         },
         0},
        {"StockInHandRefresh",
         [](benchmark::State& s, Unit& u) {
             auto p = stockPage(u);
             for (auto _ : s) {
                 p->reload();
                 QPixmap frame = p->table()->view()->grab();
                 benchmark::DoNotOptimize(frame);
             }
         },
         60},
        {"StockInHandSearchKeystroke",
         [](benchmark::State& s, Unit& u) {
             auto p = stockPage(u);
             typeSearch(s, p->searchInput(), QStringLiteral("red xl"), p->table()->view());
         },
         16},
        {"CounterScanToLineShown",
         [](benchmark::State& s, Unit& u) {
             auto p = counter(u);
             for (auto _ : s) {
                 p->scanInput()->setText(u.barcode);
                 QTest::keyClick(p->scanInput(), Qt::Key_Return);
                 settle();
                 s.PauseTiming();
                 p->bill().clear();
                 p->render();
                 s.ResumeTiming();
             }
             if (p->bill().lines.isEmpty() && p->rowsBox()) benchmark::DoNotOptimize(p.get());
         },
         16},
        {"CounterSearchOpen",
         [](benchmark::State& s, Unit& u) {
             auto p = counter(u);
             openDialog(s, [&] { p->search(); }, [&] { return p->searchDialog(); });
         },
         50},
        {"CounterSearchKeystroke",
         [](benchmark::State& s, Unit& u) {
             auto p = counter(u);
             p->search();
             SearchItemDialog* d = p->searchDialog();
             settle();
             typeSearch(s, d->input(), QStringLiteral("red xl"), d->list());
             closeDialog(d);
         },
         16},
        {"CounterHeldBillResumed",
         [](benchmark::State& s, Unit& u) {
             auto p = counter(u);
             for (auto _ : s) {
                 s.PauseTiming();
                 for (int i = 0; i < 3; ++i) p->onScan(u.barcode);
                 p->hold();
                 settle();
                 s.ResumeTiming();
                 p->resume();
                 p->heldDialog()->choose(0);
                 settle();
                 s.PauseTiming();
                 p->bill().clear();
                 p->render();
                 s.ResumeTiming();
             }
         },
         50},
        {"CounterRecentSalesOpen",
         [](benchmark::State& s, Unit& u) {
             auto p = counter(u);
             openDialog(s, [&] { p->recent(); }, [&] { return p->recentDialog(); });
         },
         100},
        // What the counter reads once per location and after a write it did
        // not make: every variant with its stock there.
        {"CounterGoodsOfALocation",
         [](benchmark::State& s, Unit& u) {
             size_t rows = 0;
             for (auto _ : s) rows = size_t(u.app->reports().goods(u.godam).size());
             s.counters["rows"] = double(rows);
         },
         0},
        // Another PC's pull lands while the counter is shown (its goods
        // read): pieces of a few variants moved at the counter and a price
        // changed, then the change notice, followed to the last reload.
        {"CounterChangeNotice",
         [](benchmark::State& s, Unit& u) {
             auto p = counter(u);
             const Rows some = u.app->db().query(
                 QStringLiteral("SELECT v.id, v.item_id, i.retail_price FROM variants v JOIN items i ON "
                                "i.id = v.item_id WHERE v.is_active = 1 AND i.is_active = 1 ORDER BY v.rowid LIMIT 3 "
                                "OFFSET 1000"));
             qint64 n = 0;
             for (auto _ : s) {
                 s.PauseTiming();
                 u.app->db().tx([&] {
                     for (const Row& r : some)
                         u.app->factory().adjustStock({.stock = "ready", .location = p->bill().location(),
                                                       .variant = r.text(QStringLiteral("id")), .qty = 1, .value = 100,
                                                       .reason = "count", .date = largeunit::iso(kLast)});
                     u.app->factory().saveMaster(
                         QStringLiteral("items"),
                         Row{{QStringLiteral("retail_price"), some[0].integer(QStringLiteral("retail_price")) + (++n % 2)}},
                         some[0].text(QStringLiteral("item_id")));
                 });
                 s.ResumeTiming();
                 u.app->refresh();
                 settle();
             }
         },
         16},
        {"CounterPhoneKeystroke",
         [](benchmark::State& s, Unit& u) {
             auto p = counter(u);
             const QString phone = u.app->db()
                                       .scalar(QStringLiteral("SELECT walkin_phone FROM sales WHERE walkin_phone "
                                                              "IS NOT NULL ORDER BY rowid DESC LIMIT 1"))
                                       .toString();
             p->phoneInput()->setText(phone.left(6));
             bool seventh = true;
             for (auto _ : s) {
                 p->nameInput()->clear();
                 p->phoneInput()->setText(seventh ? phone.left(7) : phone.left(6));
                 seventh = !seventh;
             }
         },
         16},
        {"DocListMonthOpen",
         [](benchmark::State& s, Unit& u) {
             for (auto _ : s) {
                 auto* page = new DocListPage(*u.app, docConfig(QStringLiteral("pos_sales")), u.root.get());
                 page->resize(1280, 720);
                 page->show();
                 QPixmap frame = page->grab();
                 benchmark::DoNotOptimize(frame);
                 s.PauseTiming();
                 delete page;
                 s.ResumeTiming();
             }
         },
         60},
        // The month's rows alone, and kept by the list: what of the opening
        // belongs to the database.
        {"DocListMonthRows", [](benchmark::State& s, Unit& u) { billRows(s, u, monthFirst()); }, 0},
        {"DocListMonthRead", [](benchmark::State& s, Unit& u) { billsKept(s, u, monthFirst()); }, 0},
        {"DocListYearRows", [](benchmark::State& s, Unit& u) { billRows(s, u, yearFirst()); }, 0},
        {"DocListYearRead", [](benchmark::State& s, Unit& u) { billsKept(s, u, yearFirst()); }, 0},
        // Plain SQLite stepping through the same statements (the list query
        // and its parts), every column read: the floor of the year's read.
        {"DocListYearPlainSqlite",
         [](benchmark::State& s, Unit& u) {
             const DocConfig& k = docConfig(QStringLiteral("pos_sales"));
             QList<QByteArray> sqls{(docListSql(k) + QStringLiteral(" ORDER BY d.doc_date DESC, d.created_at DESC")).toUtf8()};
             for (const DocListPart& p : k.listParts) sqls << p.sql.toUtf8();
             const QByteArray first = yearFirst().toUtf8();
             const QByteArray last = largeunit::iso(kLast).toUtf8();
             sqlite3* h = u.app->db().handle();
             for (auto _ : s) {
                 qint64 n = 0;
                 for (const QByteArray& sql : sqls) {
                     sqlite3_stmt* st = nullptr;
                     sqlite3_prepare_v2(h, sql.constData(), -1, &st, nullptr);
                     sqlite3_bind_text(st, 1, first.constData(), -1, SQLITE_STATIC);
                     sqlite3_bind_text(st, 2, last.constData(), -1, SQLITE_STATIC);
                     while (sqlite3_step(st) == SQLITE_ROW) {
                         for (int c = 0; c < sqlite3_column_count(st); ++c)
                             benchmark::DoNotOptimize(sqlite3_column_text(st, c));
                         ++n;
                     }
                     sqlite3_finalize(st);
                 }
                 benchmark::DoNotOptimize(n);
             }
         },
         0},
        // The year chosen: to its first rows shown (the newest month), and to
        // every row read.
        {"DocListYearOpen",
         [](benchmark::State& s, Unit& u) {
             auto page = bills(u);
             const QString first = yearFirst(), last = largeunit::iso(kLast);
             for (auto _ : s) {
                 page->setPeriod(first, last);
                 QPixmap frame = page->grab();
                 benchmark::DoNotOptimize(frame);
             }
             s.counters["rows"] = double(page->list().rows().size());
         },
         300},
        {"DocListYearLoaded", [](benchmark::State& s, Unit& u) { billsLoaded(s, u, yearFirst(), false); }, 0},
        {"DocListYearSearchKeystroke",
         [](benchmark::State& s, Unit& u) {
             auto page = bills(u);
             page->setPeriod(yearFirst(), largeunit::iso(kLast));
             while (page->loading()) settle();
             typeSearch(s, page->findChild<QLineEdit*>(QStringLiteral("docList.search")), QStringLiteral("pos-a-01"),
                        page->table()->view());
         },
         16},
        {"DocListFiveYearsRead", [](benchmark::State& s, Unit& u) { billsKept(s, u, fiveYearsFirst()); }, 0},
        // Five years chosen: to the first rows shown, to everything read, and
        // the longest the event loop was held meanwhile.
        {"DocListFiveYearsOpen",
         [](benchmark::State& s, Unit& u) {
             auto page = bills(u);
             const QString first = fiveYearsFirst(), last = largeunit::iso(kLast);
             for (auto _ : s) {
                 page->setPeriod(first, last);
                 QPixmap frame = page->grab();
                 benchmark::DoNotOptimize(frame);
             }
             s.counters["rows"] = double(page->list().rows().size());
         },
         400},
        {"DocListFiveYearsLoaded", [](benchmark::State& s, Unit& u) { billsLoaded(s, u, fiveYearsFirst(), false); },
         0},
        {"DocListFiveYearsLoadGap", [](benchmark::State& s, Unit& u) { billsLoaded(s, u, fiveYearsFirst(), true); },
         100, true},
        {"DashboardOpen",
         [](benchmark::State& s, Unit& u) {
             for (auto _ : s) {
                 auto page = shown<DashboardPage>(u, [](const QString&) {});
                 QPixmap frame = page->grab();
                 benchmark::DoNotOptimize(frame);
                 s.PauseTiming();
                 page.reset();
                 s.ResumeTiming();
             }
         },
         100},
        {"DashboardRebuild",
         [](benchmark::State& s, Unit& u) {
             auto page = shown<DashboardPage>(u, [](const QString&) {});
             rebuilt(s, *page);
         },
         50},
        {"DaybookRebuild",
         [](benchmark::State& s, Unit& u) {
             auto page = shown<DaybookPage>(u);
             rebuilt(s, *page);
         },
         50},
    };
    return list;
}

// Made in main and dropped there, while the application still exists.
std::unique_ptr<Unit> fiveYears, oneMonth;

}  // namespace

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    if (!largeunit::fiveYearsGenerated()) return 2;
    setClock(&theClock);
    fiveYears = std::make_unique<Unit>(openUnit("large", largeunit::fiveYears()));
    oneMonth = std::make_unique<Unit>(openUnit("month", largeunit::oneMonth()));
    for (const Figure& f : figures())
        for (Unit* u : {fiveYears.get(), oneMonth.get()}) {
            auto* b = benchmark::RegisterBenchmark((f.name + "/" + u->label).c_str(),
                                                   [&f, u](benchmark::State& state) { f.run(state, *u); });
            b->Unit(benchmark::kMillisecond);
            if (f.manual) b->UseManualTime();
        }

    BestTimes reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);

    std::printf("\n%-30s %10s %10s %8s  %s\n", "figure", "large ms", "month ms", "ratio", "goal");
    for (const Figure& f : figures()) {
        const auto l = reporter.ms.find(f.name + "/large");
        const auto m = reporter.ms.find(f.name + "/month");
        if (l == reporter.ms.end() || m == reporter.ms.end()) continue;
        const std::string goal = f.goalMs > 0 ? "< " + std::to_string(int(f.goalMs)) + " ms " +
                                                    (l->second < f.goalMs ? "met" : "MISSED")
                                              : "(beside the others)";
        std::printf("%-30s %10.2f %10.2f %8.2f  %s\n", f.name.c_str(), l->second, m->second,
                    m->second > 0 ? l->second / m->second : 0.0, goal.c_str());
    }
    benchmark::Shutdown();
    fiveYears.reset();
    oneMonth.reset();
    setClock(nullptr);
    return 0;
}
