// The item form of an item made in 12 sizes and 20 colours (240 variants,
// each with its barcode chip) and a three-line recipe: opening the page,
// saving it, and one keystroke in its details. Run with
// QT_QPA_PLATFORM=offscreen.
#include "core/app.h"
#include "data/factory.h"
#include "features/items/item_form_page.h"
#include "features/masters/master_fields.h"

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <memory>
#include <stdexcept>

namespace {

// Builds one temporary database holding a single large item and drives the real form page against
// it. The benchmarks share this fixture through bigItem, get a page from open, click its save
// button or type into it, and tear it down with dispose. Saves go to the same item each time, so
// later pages load what earlier ones stored.
struct BigItem {
    // Declared before app so that it is destroyed after it: the database is closed before its
    // folder is removed.
    QTemporaryDir dir;
    std::unique_ptr<App> app;
    QString item;

    BigItem() {
        if (!dir.isValid()) throw std::runtime_error("no temporary folder");
        app = std::make_unique<App>(AppDb::open(dir.filePath("bench.db")), dir.filePath("backups"));
        AppDb& db = app->db();
        db.createUnit("Bench Unit", std::nullopt, std::nullopt);
        app->auth().createFirstAdmin("admin", "Administrator", "admin123");
        // The login needs the account created just above.
        app->auth().login("admin", "admin123");
        QList<ColorSize> cells;
        db.tx([&] {
            QStringList sizes, colors;
            for (int i = 0; i < 12; ++i)
                sizes << db.insert("sizes", Row{{"name", QString("Size %1").arg(i + 1)},
                                                {"sort_order", qint64(i + 1)}});
            for (int i = 0; i < 20; ++i)
                colors << db.insert("colors", Row{{"name", QString("Colour %1").arg(i + 1)}});
            const QString category = db.insert("categories", Row{{"name", "Shirts"}});
            const QString cloth = db.insert("materials", Row{{"name", "Cloth"}, {"uom", "meter"},
                                                            {"has_color", qint64(1)}});
            const QString thread = db.insert("materials", Row{{"name", "Thread"}, {"uom", "cone"},
                                                             {"has_color", qint64(0)}});
            item = db.insert("items", Row{{"name", "Kurta"}, {"category_id", category},
                                          {"segment", "gents"}, {"cutting_rate", qint64(2500)},
                                          {"stitching_rate", qint64(6000)},
                                          {"wholesale_price", qint64(150000)},
                                          {"retail_price", qint64(199900)}});
            // Pairs each of the 20 colours with each of the 12 sizes, 240 cells in all; the first
            // 12 cells are the first colour in every size.
            for (const QString& c : colors)
                for (const QString& s : sizes) cells.append({c, s});
            app->factory().setVariants(item, cells);
            // The null size and colour leave a line unrestricted. Cloth appears twice: 1.25 per
            // piece in general and 1.5 for sizes[11], which is "Size 12".
            app->factory().saveRecipe(
                item, Rows{Row{{"material_id", cloth}, {"stage", "cutting"}, {"size_id", QVariant()},
                               {"color_id", QVariant()}, {"qty_per_pc", 1.25}},
                           Row{{"material_id", cloth}, {"stage", "cutting"}, {"size_id", sizes[11]},
                               {"color_id", QVariant()}, {"qty_per_pc", 1.5}},
                           Row{{"material_id", thread}, {"stage", "stitching"}, {"size_id", QVariant()},
                               {"color_id", QVariant()}, {"qty_per_pc", 2.0}}});
        });
        db.gatherStatistics(true);  // the statistics a shop's file holds
    }

    // The page as the list opens it, shown and laid out.
    std::unique_ptr<ItemFormPage> open() {
        // Reads the item afresh for each page, so a page opened after a save starts from the
        // stored values.
        auto page = std::make_unique<ItemFormPage>(*app, app->db().get("items", item));
        page->resize(1280, 900);
        page->show();
        // Handles the events that showing the page has posted, so layout and painting belong to
        // the opening and are not left for a later step.
        QApplication::processEvents();
        return page;
    }
};

// Built on the first call. The benchmarks call it ahead of their loops, which keeps the set-up out
// of the timings.
BigItem& bigItem() {
    static BigItem b;
    return b;
}

// Nothing here runs an event loop that would carry out deleteLater calls, so they are flushed by
// hand; otherwise such objects would pile up from one iteration to the next. The caller's pointer
// is null afterwards.
void dispose(std::unique_ptr<ItemFormPage>& page) {
    page.reset();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

void BM_ItemFormOpen(benchmark::State& state) {
    BigItem& b = bigItem();
    for (auto _ : state) {
        auto page = b.open();
        benchmark::DoNotOptimize(page.get());
        state.PauseTiming();
        dispose(page);
        state.ResumeTiming();
    }
}
BENCHMARK(BM_ItemFormOpen)->Unit(benchmark::kMillisecond);

// "Save Item" with all 240 cells ticked: the item, the variant step and
// (when touched) the recipe, in one transaction.
void saveBench(benchmark::State& state, bool touchRecipe) {
    BigItem& b = bigItem();
    for (auto _ : state) {
        state.PauseTiming();
        auto page = b.open();
        // Marks the recipe as edited, without changing a line, so that the save includes it.
        if (touchRecipe) page->state().touchRecipe();
        state.ResumeTiming();
        // The button is found by its object name, so renaming it in the page breaks this lookup.
        // click() calls directly connected slots before it returns, which is why the result can be
        // read right after it.
        page->findChild<QPushButton*>("itemForm.save")->click();
        state.PauseTiming();
        // Fails both for a result of false and for an empty one, where the page has not finished.
        if (page->result() != std::optional<bool>(true)) state.SkipWithError("save failed");
        dispose(page);
        state.ResumeTiming();
    }
}
void BM_ItemFormSave(benchmark::State& state) { saveBench(state, false); }
BENCHMARK(BM_ItemFormSave)->Unit(benchmark::kMillisecond);
void BM_ItemFormSaveWithRecipe(benchmark::State& state) { saveBench(state, true); }
BENCHMARK(BM_ItemFormSaveWithRecipe)->Unit(benchmark::kMillisecond);

// Open, then save: what the user waits for in all.
void BM_ItemFormOpenAndSave(benchmark::State& state) {
    BigItem& b = bigItem();
    for (auto _ : state) {
        // Unlike in saveBench, the clock is running while the page opens.
        auto page = b.open();
        page->findChild<QPushButton*>("itemForm.save")->click();
        state.PauseTiming();
        if (page->result() != std::optional<bool>(true)) state.SkipWithError("save failed");
        dispose(page);
        state.ResumeTiming();
    }
}
BENCHMARK(BM_ItemFormOpenAndSave)->Unit(benchmark::kMillisecond);

// One letter typed into the item's name: the page marks itself changed and
// shows the database again.
void BM_ItemFormKeystroke(benchmark::State& state) {
    // One page serves all iterations, so opening it is not part of the figure.
    BigItem& b = bigItem();
    auto page = b.open();
    // Looks inside the details block first, so an input of the same name elsewhere on the page
    // cannot be picked.
    auto* name = page->findChild<MasterFields*>("itemForm.details")->findChild<QLineEdit*>(
        "masterField.name.input");
    bool add = true;
    for (auto _ : state) {
        // Adds an "x" and removes it in turn, from "Kurta" to "Kurtax" and back, so the text does
        // not grow with the number of iterations. Half of the measured keystrokes are therefore
        // deletions.
        if (add)
            name->insert("x");
        else
            name->backspace();
        add = !add;
        // Includes the page's posted updates and repainting in the cost of the keystroke.
        QApplication::processEvents();
    }
    dispose(page);
}
BENCHMARK(BM_ItemFormKeystroke)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
    // Must come before QApplication is constructed, which picks the platform then. A value already
    // set by the user is kept.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    // Initialize has removed the flags it knows, so a mistyped one is still there and ends the
    // program with 1 instead of being ignored.
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
