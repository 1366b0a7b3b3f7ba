/*
 * Records the SQL statements that a piece of work runs on the store's connection and runs them
 * again on a plain SQLite connection. trace() hooks the connection; onTrace then logs each
 * statement with its bound values, which paramsOf recovers from the expanded text, and later adds
 * the time it took. A Replay is built from such logs: it prepares the texts up front, and run()
 * binds and steps one log in its recorded order. Ids that the logged inserts made are swapped for
 * new ones at each run, so the same posting can be replayed repeatedly.
 */
#include "support/replay.h"

#include "data/clock.h"

#include <QRegularExpression>

#include <algorithm>
#include <cstdio>
#include <stdexcept>

namespace replay {

// Walks both texts in step, i in sql and j in expanded; they differ only at the marks. For "a = ?
// AND b = ?" against "a = 5 AND b = 'x''y'" the result is the integer 5 and the text x'y.
QList<Param> paramsOf(const QByteArray& sql, const QByteArray& expanded) {
    QList<Param> out;
    qsizetype i = 0, j = 0;
    char quote = 0;
    while (i < sql.size()) {
        const char c = sql[i];
        // Inside quotes a ? is plain text, not a mark. A doubled quote closes and at once reopens
        // the string, so the state stays right.
        if (quote) {
            if (c == quote) quote = 0;
            ++i, ++j;
            continue;
        }
        if (c == '\'' || c == '"') quote = c;
        if (c != '?') {
            ++i, ++j;
            continue;
        }
        ++i;
        while (i < sql.size() && sql[i] >= '0' && sql[i] <= '9') ++i;  // ?NNN
        Param p;
        // The kind stays at its default, null.
        if (expanded.mid(j, 4) == "NULL") {
            j += 4;
        } else if (expanded[j] == '\'') {
            p.kind = Param::text;
            // Starts after the opening quote. Two quotes in a row stand for one in the value; a
            // single one ends it, and j is left just behind it.
            for (++j;; ++j) {
                if (expanded[j] != '\'') {
                    p.t += expanded[j];
                } else if (j + 1 < expanded.size() && expanded[j + 1] == '\'') {
                    p.t += '\'';
                    ++j;
                } else {
                    ++j;
                    break;
                }
            }
        } else {
            qsizetype k = j;
            while (k < expanded.size() && QByteArray("+-0123456789.eE").contains(expanded[k])) ++k;
            const QByteArray num = expanded.mid(j, k - j);
            // SQLite writes a real with a point or an exponent, so 5.0 is read back as a real and
            // 5 as an integer.
            if (num.contains('.') || num.contains('e') || num.contains('E')) {
                p.kind = Param::real;
                p.d = num.toDouble();
            } else {
                p.kind = Param::integer;
                p.i = num.toLongLong();
            }
            j = k;
        }
        out << p;
    }
    return out;
}

namespace {

// SQLite calls this when a statement starts (x is its text) and when it ends (x points to its
// nanoseconds). The running map ties the end to the entry made at the start.
int onTrace(unsigned type, void* ctx, void* p, void* x) {
    auto* log = static_cast<TraceLog*>(ctx);
    auto* stmt = static_cast<sqlite3_stmt*>(p);
    if (type == SQLITE_TRACE_PROFILE) {
        const auto it = log->running.find(stmt);
        if (it != log->running.end()) log->nanos[it->second] += *static_cast<qint64*>(x);
        return 0;
    }
    if (type != SQLITE_TRACE_STMT) return 0;
    const char* text = static_cast<const char*>(x);
    if (text && text[0] == '-' && text[1] == '-') return 0;  // a trigger's own statements
    char* expanded = sqlite3_expanded_sql(stmt);
    const QByteArray sql = sqlite3_sql(stmt);
    // Taken before the append, so the size is the index of the new entry. A statement run again
    // points to its latest entry from here on.
    log->running[stmt] = log->statements.size();
    log->statements.append({sql, paramsOf(sql, expanded)});
    // Keeps nanos as long as statements; both are read with the same index.
    log->nanos.append(0);
    sqlite3_free(expanded);
    return 0;
}

}  // namespace

TraceLog trace(AppDb& db, const std::function<void()>& post) {
    TraceLog log;
    sqlite3_trace_v2(db.handle(), SQLITE_TRACE_STMT | SQLITE_TRACE_PROFILE, onTrace, &log);
    post();
    sqlite3_trace_v2(db.handle(), 0, nullptr, nullptr);
    return log;
}

void printSlowest(const TraceLog& log, int count, int width) {
    QList<qsizetype> order;
    // Sorts indexes rather than the times, so each time still finds its statement.
    for (qsizetype i = 0; i < log.nanos.size(); ++i) order << i;
    std::sort(order.begin(), order.end(), [&](auto a, auto b) { return log.nanos[a] > log.nanos[b]; });
    for (qsizetype k = 0; k < std::min<qsizetype>(count, order.size()); ++k)
        std::fprintf(stderr, "  %8.1f us  %s\n", log.nanos[order[k]] / 1000.0,
                     log.statements[order[k]].sql.left(width).constData());
}

Replay::Replay(const QString& path, bool syncFull, const QList<QList<Statement>>& logs) : logs_(logs) {
    if (sqlite3_open_v2(path.toUtf8().constData(), &db_, SQLITE_OPEN_READWRITE, nullptr) != SQLITE_OK)
        throw std::runtime_error("open");
    for (const char* sql : {"PRAGMA foreign_keys = ON", "PRAGMA journal_mode = WAL", "PRAGMA busy_timeout = 5000",
                            syncFull ? "PRAGMA synchronous = FULL" : "PRAGMA synchronous = OFF"})
        sqlite3_exec(db_, sql, nullptr, nullptr, nullptr);
    static const QRegularExpression insertWithId(QStringLiteral("^INSERT INTO \\w+ \\(id,"));
    for (const QList<Statement>& log : logs_) {
        QList<sqlite3_stmt*> stmts;
        QSet<QByteArray> made;
        for (const Statement& st : log) {
            // A text not seen before gives a null entry, which is filled through this reference.
            // Equal texts, in one log or several, share one prepared statement.
            sqlite3_stmt*& prepared = cache_[st.sql];
            if (!prepared &&
                sqlite3_prepare_v3(db_, st.sql.constData(), -1, SQLITE_PREPARE_PERSISTENT, &prepared, nullptr) !=
                    SQLITE_OK)
                throw std::runtime_error(sqlite3_errmsg(db_));
            stmts << prepared;
            // Where id is the first column inserted, the first bound value is taken as the id the
            // posting made.
            if (insertWithId.match(QString::fromUtf8(st.sql)).hasMatch() && !st.params.isEmpty())
                made.insert(st.params[0].t);
        }
        stmts_ << stmts;
        made_ << made;
    }
}

Replay::~Replay() {
    // Statements go first: sqlite3_close refuses to close a connection that still has some.
    for (auto* st : std::as_const(cache_)) sqlite3_finalize(st);
    sqlite3_close(db_);
}

void Replay::run(qsizetype n) {
    // With 3 logs, n = 7 runs log 1.
    const qsizetype which = n % logs_.size();
    const QList<Statement>& log = logs_[which];
    QHash<QByteArray, QByteArray> fresh;
    // One new id per old one for the whole run, so rows that refer to each other still do after
    // the swap.
    for (const QByteArray& id : made_[which]) fresh.insert(id, newId().toUtf8());
    for (qsizetype i = 0; i < log.size(); ++i) {
        sqlite3_stmt* st = stmts_[which][i];
        const QList<Param>& ps = log[i].params;
        // SQLite counts parameters from 1, the list from 0.
        for (int k = 0; k < ps.size(); ++k) {
            const Param& p = ps[k];
            switch (p.kind) {
                case Param::null: sqlite3_bind_null(st, k + 1); break;
                case Param::integer: sqlite3_bind_int64(st, k + 1, p.i); break;
                case Param::real: sqlite3_bind_double(st, k + 1, p.d); break;
                case Param::text: {
                    // Any text equal to a made id is swapped, in whichever statement and column it
                    // is bound. Other texts go in as traced.
                    const auto f = fresh.constFind(p.t);
                    const QByteArray& v = f != fresh.cend() ? *f : p.t;
                    sqlite3_bind_text(st, k + 1, v.constData(), int(v.size()), SQLITE_TRANSIENT);
                    break;
                }
            }
        }
        int rc;
        // Rows are fetched and dropped, so a query is run to its end.
        while ((rc = sqlite3_step(st)) == SQLITE_ROW) {
        }
        if (rc != SQLITE_DONE) throw std::runtime_error(sqlite3_errmsg(db_));
        // A statement must be reset before it is bound again, which may happen later in this same
        // log.
        sqlite3_reset(st);
    }
}

double Replay::statementsPerRun() const {
    // Logs of 10 and 20 statements give 15.
    qsizetype n = 0;
    for (const auto& log : logs_) n += log.size();
    return double(n) / double(logs_.size());
}

}  // namespace replay
