#pragma once
#include <QDate>
#include <QString>

// Generated units for the query benchmarks: years of a busy workshop with
// three PCs (device codes A, B and C), posted through the engine by a
// signed-in administrator, written once into a file and reused.
namespace largeunit {

// Raised whenever what the generator writes changes; a file made by another
// version is never reused.
constexpr int kVersion = 3;

// How big a unit is. Scale multiplies the master data and the daily
// volumes together, so a small scale gives a small unit of the same kind.
struct Shape {
    int days = 1826;     // business days of history, ending on lastDay()
    double scale = 1.0;  // 1.0: 2,000 items, 40,000 variants, 500 parties
    // The file name for this shape and the generator's version.
    QString fileName() const;
};

// Five years, and one month with the same masters and daily volumes.
Shape fiveYears(double scale = 1.0);
Shape oneMonth(double scale = 1.0);

// The last business day of every generated unit ("today" of the
// as-of-today statements).
QDate lastDay();
QString iso(const QDate& d);

// LOOMDESK_BENCH_DIR, or /tmp/loomdesk-bench.
QString benchDir();

// What one generation wrote.
struct Counts {
    qint64 posBills = 0, creditSales = 0, purchases = 0, production = 0, transfers = 0, payments = 0;
    qint64 variants = 0, parties = 0, stockMoves = 0, journalLines = 0;
    double seconds = 0;
    QString text() const;
};

// Whether the five-year unit has been generated in benchDir(); when not,
// says so on stderr (programs that only read it never generate it).
bool fiveYearsGenerated();

// The path of the unit's file in benchDir(); generates it first when it is
// missing (progress and counts go to stderr).
QString ensure(const Shape& shape);
// LOOMDESK_BENCH_WORK, or /tmp/loomdesk-bench-work: where the programs
// keep their own copies of the generated units.
QString workDir();
// A copy of the unit's file (ensure) under workDir() with the given prefix
// in its name, for this build to open: the generated files may be shared
// with other builds, and opening one with this build gives it the balance
// tables when it lacks them. The copy holds the planner statistics of the
// store's policy (AppDb::gatherStatistics), as a shop's file does, in place
// of the generator's full analysis. Made again when the generated file
// changed.
QString workingCopy(const Shape& shape, const QString& prefix = QStringLiteral("work-"));
// Writes a unit of that shape into a new file at path.
Counts generate(const Shape& shape, const QString& path);

// Names of master rows, the same in every unit of one scale.
QString customerName(int i);  // i from 1
QString materialName(int i);  // a plain cloth, i from 1
QString outletName(int pc);   // pc 0, 1, 2: the counters of PCs A, B, C

}  // namespace largeunit
