#pragma once
#include <QString>

// A private copy of a generated unit, for benchmarks that write to it (a
// till, held bills) or that the store changes at open (indexes and tables
// made for files that lack them). The generated unit is only read; the copy
// is made once, by SQLite's online backup, and reused.
namespace scratchunit {

// LOOMDESK_SCRATCH_DIR, or /tmp/loomdesk-scratch.
QString scratchDir();
// The copy of the unit at source (made first when missing).
QString copyOf(const QString& source);

}  // namespace scratchunit
