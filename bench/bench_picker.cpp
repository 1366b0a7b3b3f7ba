// The search dialog of the picker over the variants of a large unit: one
// keystroke in the search input filters 40,000 names and draws the list
// again. Run with QT_QPA_PLATFORM=offscreen.
#include "core/picker.h"

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QLineEdit>
#include <QListView>
#include <QPixmap>

namespace {

PickOptions variantNames(int count) {
    const char* kinds[] = {"Shirt", "Trouser", "Kurta", "Shalwar", "Waistcoat", "Polo",
                           "Jacket", "Kameez", "Frock", "Tracksuit"};
    const char* colours[] = {"Red", "Blue", "Black", "White", "Grey", "Olive", "Maroon",
                             "Navy", "Beige", "Mustard"};
    const char* sizes[] = {"XS", "S", "M", "L", "XL", "XXL", "28", "30", "32", "34"};
    PickOptions options;
    options.reserve(count);
    for (int i = 0; i < count; ++i) {
        const QString name = QStringLiteral("%1 %2 %3 Style %4")
                                 .arg(kinds[i % 10], colours[(i / 10) % 10], sizes[(i / 100) % 10])
                                 .arg(i / 1000 + 1);
        options.append({QStringLiteral("id-%1").arg(i), name});
    }
    return options;
}

// Each iteration moves the search to its next state (one keystroke), then
// paints the list as the screen would.
void runKeystrokes(benchmark::State& state, const QStringList& states) {
    PickDialog dialog(QStringLiteral("Item"), QStringLiteral("Nothing defined yet"),
                      variantNames(int(state.range(0))));
    dialog.show();
    QListView* list = dialog.list();
    QApplication::processEvents();
    qsizetype next = 0;
    qint64 shown = 0;
    for (auto _ : state) {
        dialog.searchInput()->setText(states[next]);
        next = (next + 1) % states.size();
        QPixmap frame = list->grab();
        benchmark::DoNotOptimize(frame);
        shown += list->model()->rowCount();
    }
    state.counters["rows_shown_avg"] =
        benchmark::Counter(double(shown) / double(state.iterations()));
}

void BM_PickerKeystroke_Words(benchmark::State& state) {
    // Typing "red shirt xl" letter by letter, then clearing it.
    const QString typed = QStringLiteral("red shirt xl");
    QStringList states;
    for (qsizetype n = 1; n <= typed.size(); ++n) states << typed.left(n);
    states << QString();
    runKeystrokes(state, states);
}
BENCHMARK(BM_PickerKeystroke_Words)->Arg(40000)->Unit(benchmark::kMillisecond);

// The first letters match most names: the longest lists to rebuild.
void BM_PickerKeystroke_Broad(benchmark::State& state) {
    // Typing "a" (most names have one) and taking it back again.
    runKeystrokes(state, {QStringLiteral("a"), QString()});
}
BENCHMARK(BM_PickerKeystroke_Broad)->Arg(40000)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
