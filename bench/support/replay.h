#pragma once
// The statements an engine posting runs, traced from the store, and plain
// SQLite running them again: each text prepared once, then bound and run per
// posting, so a benchmark can set the engine against the bare statements.
#include "data/app_db.h"

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QSet>
#include <QString>
#include <sqlite3.h>

#include <functional>
#include <map>

namespace replay {

struct Param {
    enum Kind { null, integer, real, text } kind = null;
    qint64 i = 0;
    double d = 0;
    QByteArray t;
};

struct Statement {
    QByteArray sql;  // as prepared, with ? marks
    QList<Param> params;
};

// The bound values of a statement, read from its SQL with the marks against
// the same SQL with the values written in.
QList<Param> paramsOf(const QByteArray& sql, const QByteArray& expanded);

struct TraceLog {
    QList<Statement> statements;
    std::map<sqlite3_stmt*, qsizetype> running;  // statement -> its entry
    QList<qint64> nanos;                         // per entry
};

// Runs post with the store's statements traced: the statements themselves,
// not the ones triggers run, with the time each took.
TraceLog trace(AppDb& db, const std::function<void()>& post);

// Prints the count slowest statements of the log to stderr, each cut to
// width characters.
void printSlowest(const TraceLog& log, int count, int width);

// Plain SQLite running traced postings one after another, taken in turn;
// the ids a posting made are replaced by new ones at every run.
class Replay {
public:
    Replay(const QString& path, bool syncFull, const QList<QList<Statement>>& logs);
    ~Replay();
    Replay(const Replay&) = delete;
    Replay& operator=(const Replay&) = delete;

    // Runs the n-th posting (n modulo the number of logs).
    void run(qsizetype n);
    // The mean number of statements of one posting.
    double statementsPerRun() const;

private:
    sqlite3* db_ = nullptr;
    QList<QList<Statement>> logs_;
    QHash<QByteArray, sqlite3_stmt*> cache_;
    QList<QList<sqlite3_stmt*>> stmts_;
    QList<QSet<QByteArray>> made_;
};

}  // namespace replay
