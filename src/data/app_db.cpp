#include "app_db.h"

#include "balances.h"
#include "clock.h"
#include "owner_folders.h"
#include "schema.h"
#include "schema_check.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QSet>
#include <sqlite3.h>

#include <atomic>

#include <cmath>
#include <cstring>
#include <filesystem>
#include <limits>
#include <stdexcept>

#ifdef Q_OS_UNIX
#include <fcntl.h>
#include <unistd.h>
#endif

namespace {

constexpr int kBusyTimeoutMs = 5000;
constexpr qsizetype kStatementCacheLimit = 512;

std::string text(const QString& s) { return s.toStdString(); }

[[noreturn]] void throwDb(sqlite3* db, int rc) {
    const char* msg = db ? sqlite3_errmsg(db) : sqlite3_errstr(rc);
    throw DbError(rc, QString::fromUtf8(msg));
}

// Puts a cached statement back to its initial state once a call is done with
// it, even when the call throws, so it holds no read lock and no old values.
struct StatementUse {
    sqlite3_stmt* st;
    ~StatementUse() {
        sqlite3_reset(st);
        sqlite3_clear_bindings(st);
    }
};

// Holds the connection's own mutex (none in single-thread mode) while a
// result is read: each sqlite3_column_* call would otherwise take it anew.
struct ConnectionLock {
    sqlite3_mutex* mutex;
    explicit ConnectionLock(sqlite3* db) : mutex(sqlite3_db_mutex(db)) { sqlite3_mutex_enter(mutex); }
    ~ConnectionLock() { sqlite3_mutex_leave(mutex); }
    ConnectionLock(const ConnectionLock&) = delete;
    ConnectionLock& operator=(const ConnectionLock&) = delete;
};

// Column i of the current row. The caller holds the connection's mutex, so
// the value may be read through sqlite3_value_* calls, which take no lock.
QVariant columnValue(sqlite3_stmt* st, int i) {
    sqlite3_value* v = sqlite3_column_value(st, i);
    switch (sqlite3_value_type(v)) {
    case SQLITE_INTEGER:
        return QVariant(qint64(sqlite3_value_int64(v)));
    case SQLITE_FLOAT:
        return QVariant(sqlite3_value_double(v));
    case SQLITE_TEXT: {
        const auto* text = reinterpret_cast<const char*>(sqlite3_value_text(v));
        return QVariant(text ? QString::fromUtf8(text, sqlite3_value_bytes(v)) : QString());
    }
    case SQLITE_BLOB: {
        const auto* blob = static_cast<const char*>(sqlite3_value_blob(v));
        return QVariant(blob ? QByteArray(blob, sqlite3_value_bytes(v)) : QByteArray());
    }
    default:
        return QVariant();
    }
}

// Column i of the current row, where a text equal to the one this column
// held in the row before shares that row's string: a result's repeated
// texts (a date, a location, the unit) are decoded and stored once.
QVariant columnValue(sqlite3_stmt* st, int i, QVariant& previous) {
    sqlite3_value* v = sqlite3_column_value(st, i);
    if (sqlite3_value_type(v) != SQLITE_TEXT) return columnValue(st, i);
    const auto* text = reinterpret_cast<const char*>(sqlite3_value_text(v));
    const int bytes = sqlite3_value_bytes(v);
    if (previous.typeId() == QMetaType::QString) {
        const QString& last = *static_cast<const QString*>(previous.constData());
        // Only a text of ASCII alone is compared byte for character: other
        // UTF-8 bytes read as Latin-1 could equal another string.
        if (last.size() == bytes && QtPrivate::isAscii(QLatin1StringView(text, bytes)) &&
            QLatin1StringView(text, bytes) == last)
            return previous;
    }
    previous = QVariant(text ? QString::fromUtf8(text, bytes) : QString());
    return previous;
}

// What the store needs to know of one synced table, worked out once.
struct TableInfo {
    QSet<QString> columns;
    QStringList uniqueChecks;  // one query per unique key, ?1 = the row's id
    QString label;             // the name as users read it
};

// "a, lower(b) WHERE cond" becomes a query for another row whose key
// expressions, taken as one row value, equal those of row ?1, both rows
// meeting cond. A NULL in the key makes the comparison NULL, so it never
// clashes; a row outside cond gives no row value and clashes with nothing.
QString uniqueCheckSql(const QString& table, const QString& key) {
    const KeyParts k = keyParts(key);
    const QString& exprs = k.exprs;
    const QString cond = k.cond.isEmpty() ? QString() : QStringLiteral(" AND (") + k.cond + ')';
    return QStringLiteral("SELECT 1 FROM ") + table + QStringLiteral(" WHERE id <> ?1") + cond +
           QStringLiteral(" AND (") + exprs + QStringLiteral(") = (SELECT ") + exprs +
           QStringLiteral(" FROM ") + table + QStringLiteral(" WHERE id = ?1") + cond +
           QStringLiteral(") LIMIT 1");
}

const QHash<QString, TableInfo>& tableInfos() {
    static const QHash<QString, TableInfo> infos = [] {
        QHash<QString, TableInfo> h;
        for (const Tbl& t : tables()) {
            TableInfo info;
            for (const QString& c : t.allColNames()) info.columns.insert(c);
            for (const QString& key : t.unique) info.uniqueChecks << uniqueCheckSql(t.name, key);
            info.label = QString(t.name).replace(QLatin1Char('_'), QLatin1Char(' '));
            h.insert(t.name, info);
        }
        return h;
    }();
    return infos;
}

// The catalogue entry of a table named by a caller; names that are not in
// the catalogue never reach SQL.
const TableInfo& catalogued(const QString& table) {
    const auto& infos = tableInfos();
    const auto it = infos.constFind(table);
    if (it == infos.constEnd()) throw std::logic_error(text("Unknown table: " + table));
    return *it;
}

void checkColumns(const QString& table, const TableInfo& info, const Row& values) {
    for (const auto& e : values.entries())
        if (!info.columns.contains(e.first))
            throw std::logic_error(text("Unknown column: " + table + "." + e.first));
}

// Creates the missing folders of path, top down, readable by the owner only.
void makeFolders(const QString& path) {
    const QString failed = makeOwnerFolders(path);
    if (!failed.isEmpty())
        throw std::runtime_error(text("Could not create the folder " + QDir::toNativeSeparators(failed)));
}

// The file holds the server token: a new file and the folders made for it are
// the owner's only. SQLite gives its -wal and -shm files the file's mode.
void prepareLocation(const QString& path) {
    if (path.isEmpty() || path == QLatin1String(":memory:")) return;
    const QFileInfo fi(path);
    if (!fi.absoluteDir().exists()) makeFolders(fi.absolutePath());
    if (!fi.exists()) {
        QFile f(path);
        // NewOnly: never truncates a file that appeared meanwhile. A failure
        // here is reported by SQLite when it opens the path.
        f.open(QIODevice::ReadWrite | QIODevice::NewOnly, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    }
}

// Makes a rename inside the file's folder last through a power cut.
void syncFolder(const QString& file) {
#ifdef Q_OS_UNIX
    const int fd = ::open(QFileInfo(file).absolutePath().toLocal8Bit().constData(), O_RDONLY | O_DIRECTORY);
    if (fd >= 0) {
        ::fsync(fd);
        ::close(fd);
    }
#else
    Q_UNUSED(file);
#endif
}

sqlite3* openHandle(const QString& path, int flags) {
    sqlite3* h = nullptr;
    const int rc = sqlite3_open_v2(path.toUtf8().constData(), &h, flags, nullptr);
    if (rc != SQLITE_OK) {
        const QString msg = QString::fromUtf8(h ? sqlite3_errmsg(h) : sqlite3_errstr(rc));
        const int systemErrno = h ? sqlite3_system_errno(h) : 0;
        sqlite3_close(h);
        throw DbError(rc, msg + QStringLiteral(" (") + QDir::toNativeSeparators(path) + ')', systemErrno);
    }
    sqlite3_extended_result_codes(h, 0);
    sqlite3_busy_timeout(h, kBusyTimeoutMs);
    return h;
}

}  // namespace

AppDb::AppDb(sqlite3* db, QString path) : db_(db), path_(std::move(path)) {}

AppDb::~AppDb() { close(); }

std::unique_ptr<AppDb> AppDb::open(const QString& path, Balances when) {
    try {
        checkPlace(path);
        prepareLocation(path);
        std::unique_ptr<AppDb> db(new AppDb(openHandle(path, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE), path));
        db->guardsData_ = true;
        db->checkWritable();
        db->initialise(when);
        return db;
    } catch (const DbError& e) {
        // Opening a file in write-ahead mode writes its index beside it: on
        // a full disk that fails as an I/O error, not as a write.
        if (isDiskFull(e)) throw AppError(kDiskFullText);
        throw;
    }
}

void AppDb::initialise(Balances when) {
    sqlite3_update_hook(db_, &AppDb::onRowChange, this);
    // The version is read before anything writes to the file, so a newer
    // database is left exactly as it was.
    const int version = userVersion();
    if (version > 1) {
        close();
        throw AppError("This database was made by a newer version. Please update the app.");
    }
    if (version < 0) {
        close();
        throw std::runtime_error(text("Unknown database version " + QString::number(version) + "."));
    }
    // A file without a table or column of the catalogue cannot be used; it
    // is refused before anything writes to it.
    if (version > 0) {
        const QStringList missing = missingTables(*this);
        if (!missing.isEmpty()) {
            close();
            throw AppError(incompleteFileText(missing));
        }
    }
    execScript(QStringLiteral("PRAGMA foreign_keys = ON"));
    execScript(QStringLiteral("PRAGMA journal_mode = WAL"));
    execScript(QStringLiteral("PRAGMA synchronous = FULL"));
    execScript(QStringLiteral("PRAGMA busy_timeout = 5000"));
    // Statements and reports sum long runs of journal lines and stock moves
    // through indexes that do not hold the amounts: a 64 MB page cache keeps
    // those table pages in memory instead of the 2 MB default.
    execScript(QStringLiteral("PRAGMA cache_size = -65536"));
    // With it off, INSERT OR REPLACE removes a row without firing its delete
    // triggers: the delete guards would not refuse it and the balance
    // tables would count the row twice.
    execScript(QStringLiteral("PRAGMA recursive_triggers = ON"));
    // A write whose triggers may fail after it changed rows keeps a
    // statement journal: a copy of every page it touches. Past 64 KB SQLite
    // moves that journal into a temporary file, and the balance and outbox
    // triggers take most postings past it: a file made, written page by
    // page and dropped in every transaction. In memory it is a few pages.
    execScript(QStringLiteral("PRAGMA temp_store = MEMORY"));
    if (version == 0) {
        tx([&] {
            for (const QString& statement : sqliteDdl()) execScript(statement);
            for (const QString& statement : balances::ddl()) execScript(statement);
            execScript(QStringLiteral("PRAGMA user_version = 1;"));
        });
    } else {
        addMissingObjects();
        if (when == Balances::build) ensureBalances();
    }
}

std::unique_ptr<AppDb> AppDb::openReadOnly(const QString& path) {
    return std::unique_ptr<AppDb>(new AppDb(openHandle(path, SQLITE_OPEN_READONLY), path));
}

std::unique_ptr<AppDb> AppDb::openCopy(const QString& path) {
    prepareLocation(path);
    return std::unique_ptr<AppDb>(new AppDb(openHandle(path, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE), path));
}

// --- statements

sqlite3_stmt* AppDb::prepare(const QString& sql) {
    if (!db_) throw std::logic_error("The database is closed.");
    if (const auto it = cache_.constFind(sql); it != cache_.constEnd()) return *it;

    const QByteArray utf8 = sql.toUtf8();
    const char* const end = utf8.constData() + utf8.size();
    sqlite3_stmt* st = nullptr;
    const char* tail = nullptr;
    if (sqlite3_prepare_v3(db_, utf8.constData(), int(utf8.size()), SQLITE_PREPARE_PERSISTENT, &st, &tail) !=
        SQLITE_OK)
        raise(sqlite3_errcode(db_));
    if (!st) throw std::logic_error(text("No SQL statement in: " + sql));

    // The rest may hold blanks, semicolons and comments, but no statement.
    while (tail && tail < end) {
        if (*tail == ' ' || *tail == ';' || *tail == '\n' || *tail == '\r' || *tail == '\t') {
            ++tail;
            continue;
        }
        sqlite3_stmt* more = nullptr;
        const char* next = nullptr;
        const int rc = sqlite3_prepare_v2(db_, tail, int(end - tail), &more, &next);
        sqlite3_finalize(more);
        if (rc != SQLITE_OK || more || next == tail) {
            sqlite3_finalize(st);
            throw std::logic_error(text("Only one SQL statement can run at a time: " + sql));
        }
        tail = next;
    }

    if (cache_.size() >= kStatementCacheLimit) finalizeAll();
    cache_.insert(sql, st);
    return st;
}

void AppDb::bind(sqlite3_stmt* st, const Args& args) {
    const int wanted = sqlite3_bind_parameter_count(st);
    if (args.size() != wanted)
        throw std::logic_error(text(QStringLiteral("The statement takes %1 arguments, %2 given: ")
                                        .arg(wanted)
                                        .arg(args.size()) +
                                    QString::fromUtf8(sqlite3_sql(st))));
    for (int i = 0; i < args.size(); ++i) {
        const QVariant& v = args[i];
        const int at = i + 1;
        int rc = SQLITE_OK;
        if (!v.isValid() || v.isNull()) {
            rc = sqlite3_bind_null(st, at);
        } else {
            switch (v.typeId()) {
            case QMetaType::Bool:
                rc = sqlite3_bind_int64(st, at, v.toBool() ? 1 : 0);
                break;
            case QMetaType::Int:
            case QMetaType::UInt:
            case QMetaType::LongLong:
            case QMetaType::Short:
            case QMetaType::UShort:
            case QMetaType::Long:
            case QMetaType::ULong:
                rc = sqlite3_bind_int64(st, at, v.toLongLong());
                break;
            case QMetaType::ULongLong: {
                bool ok = false;
                const qint64 n = v.toLongLong(&ok);
                if (!ok || v.toULongLong() > quint64(std::numeric_limits<qint64>::max()))
                    throw std::logic_error("An integer argument is too large.");
                rc = sqlite3_bind_int64(st, at, n);
                break;
            }
            case QMetaType::Double:
            case QMetaType::Float:
                rc = sqlite3_bind_double(st, at, v.toDouble());
                break;
            case QMetaType::QString: {
                const QByteArray utf8 = v.toString().toUtf8();
                rc = sqlite3_bind_text64(st, at, utf8.isNull() ? "" : utf8.constData(), quint64(utf8.size()),
                                         SQLITE_TRANSIENT, SQLITE_UTF8);
                break;
            }
            case QMetaType::QByteArray: {
                const QByteArray bytes = v.toByteArray();
                rc = sqlite3_bind_text64(st, at, bytes.isNull() ? "" : bytes.constData(), quint64(bytes.size()),
                                         SQLITE_TRANSIENT, SQLITE_UTF8);
                break;
            }
            default:
                throw std::logic_error(text(QStringLiteral("Cannot store a value of type ") +
                                            QString::fromLatin1(v.typeName()) + '.'));
            }
        }
        if (rc != SQLITE_OK) raise(rc);
    }
}

Rows AppDb::query(const QString& sql, const Args& args) {
    sqlite3_stmt* st = prepare(sql);
    checkInTx();
    refuseWhenDamaged(st);
    StatementUse use{st};
    bind(st, args);
    Rows rows;
    int n = -1;
    std::shared_ptr<QStringList> names;
    QList<qsizetype> place;  // result column -> row column
    bool inOrder = true;     // no name given twice: row column = result column
    QVariantList previous;   // each column's value in the row before
    const ConnectionLock lock(db_);
    for (;;) {
        const int rc = sqlite3_step(st);
        if (rc == SQLITE_DONE) break;
        if (rc != SQLITE_ROW) raise(rc);
        // Names are read after the first step: a statement that SQLite had
        // to prepare again for a changed schema may have other columns.
        // Every row of the result shares them; a name given twice (a join
        // of two tables' ids) is one column holding the later value.
        if (n < 0) {
            n = sqlite3_column_count(st);
            names = std::make_shared<QStringList>();
            names->reserve(n);
            place.reserve(n);
            for (int i = 0; i < n; ++i) {
                const QString name = QString::fromUtf8(sqlite3_column_name(st, i));
                qsizetype at = names->indexOf(name);
                if (at < 0) {
                    at = names->size();
                    names->append(name);
                }
                place.append(at);
            }
            inOrder = names->size() == n;
        }
        if (previous.isEmpty()) previous.resize(n);
        QVariantList values;
        if (inOrder) {
            values.reserve(n);
            for (int i = 0; i < n; ++i) values.append(columnValue(st, i, previous[i]));
        } else {
            values.resize(names->size());
            for (int i = 0; i < n; ++i) values[place[i]] = columnValue(st, i, previous[i]);
        }
        rows.append(Row(names, std::move(values)));
    }
    return rows;
}

QByteArrayView AppDb::Cells::text(int column) const {
    const auto* t = reinterpret_cast<const char*>(sqlite3_column_text(st_, column));
    return t ? QByteArrayView(t, sqlite3_column_bytes(st_, column)) : QByteArrayView();
}

qint64 AppDb::Cells::integer(int column) const { return qint64(sqlite3_column_int64(st_, column)); }
double AppDb::Cells::real(int column) const { return sqlite3_column_double(st_, column); }
QVariant AppDb::Cells::value(int column) const { return columnValue(st_, column); }
bool AppDb::Cells::isNull(int column) const { return sqlite3_column_type(st_, column) == SQLITE_NULL; }
bool AppDb::Cells::isBlob(int column) const { return sqlite3_column_type(st_, column) == SQLITE_BLOB; }

void AppDb::Binder::check(int rc) const {
    if (rc != SQLITE_OK && failure_ == SQLITE_OK) failure_ = rc;
}
void AppDb::Binder::text(int at, QByteArrayView utf8) const {
    check(sqlite3_bind_text64(st_, at, utf8.data() ? utf8.data() : "", quint64(utf8.size()), SQLITE_STATIC,
                              SQLITE_UTF8));
}
void AppDb::Binder::blob(int at, QByteArrayView bytes) const {
    check(sqlite3_bind_blob64(st_, at, bytes.data() ? bytes.data() : "", quint64(bytes.size()), SQLITE_STATIC));
}
void AppDb::Binder::integer(int at, qint64 n) const { check(sqlite3_bind_int64(st_, at, n)); }

void AppDb::each(const QString& sql, const Args& args, const std::function<void(const Cells&)>& fn) {
    sqlite3_stmt* st = prepare(sql);
    StatementUse use{st};
    bind(st, args);
    const Cells cells(st);
    const ConnectionLock lock(db_);
    for (;;) {
        const int rc = sqlite3_step(st);
        if (rc == SQLITE_DONE) break;
        if (rc != SQLITE_ROW) raise(rc);
        fn(cells);
    }
}

OptRow AppDb::first(const QString& sql, const Args& args) {
    Rows rows = query(sql, args);
    if (rows.isEmpty()) return std::nullopt;
    return std::move(rows.first());
}

QVariant AppDb::scalar(const QString& sql, const Args& args) {
    const OptRow row = first(sql, args);
    if (!row || row->isEmpty()) return QVariant();
    return row->entries().first().second;
}

qint64 AppDb::intOf(const QString& sql, const Args& args) {
    const QVariant v = scalar(sql, args);
    if (v.isNull()) return 0;
    switch (v.typeId()) {
    case QMetaType::LongLong:
        return v.toLongLong();
    case QMetaType::Double: {
        const double d = std::trunc(v.toDouble());
        if (!(d >= -9223372036854775808.0 && d < 9223372036854775808.0))
            throw std::logic_error("The value is too large for an integer.");
        return static_cast<qint64>(d);
    }
    default:
        throw std::logic_error(text("Not a number: " + v.toString()));
    }
}

int AppDb::exec(const QString& sql, const Args& args) {
    sqlite3_stmt* st = prepare(sql);
    checkInTx();
    refuseWhenDamaged(st);
    StatementUse use{st};
    bind(st, args);
    const sqlite3_int64 before = sqlite3_total_changes64(db_);
    int rc;
    while ((rc = sqlite3_step(st)) == SQLITE_ROW) {
    }
    if (rc != SQLITE_DONE) raise(rc);
    // sqlite3_changes keeps the count of the last INSERT, UPDATE or DELETE;
    // a statement of another kind changed nothing.
    return sqlite3_total_changes64(db_) == before ? 0 : sqlite3_changes(db_);
}

void AppDb::writeEach(const QString& sql, qsizetype rows,
                      const std::function<void(qsizetype row, const Binder&)>& bind) {
    sqlite3_stmt* st = prepare(sql);
    checkInTx();
    refuseWhenDamaged(st);
    StatementUse use{st};
    const ConnectionLock lock(db_);
    for (qsizetype row = 0; row < rows; ++row) {
        const Binder binder(st);
        bind(row, binder);
        if (binder.failure() != SQLITE_OK) raise(binder.failure());
        int rc;
        while ((rc = sqlite3_step(st)) == SQLITE_ROW) {
        }
        if (rc != SQLITE_DONE) raise(rc);
        sqlite3_reset(st);
    }
}

void AppDb::execScript(const QString& sql) {
    if (!db_) throw std::logic_error("The database is closed.");
    checkInTx();
    // Pragmas that only set the connection's own options still run.
    if (damaged_ && !sql.trimmed().startsWith(QLatin1String("PRAGMA"), Qt::CaseInsensitive)) refuseWhenDamaged();
    char* err = nullptr;
    const int rc = sqlite3_exec(db_, sql.toUtf8().constData(), nullptr, nullptr, &err);
    if (rc != SQLITE_OK) {
        const QString msg = QString::fromUtf8(err ? err : sqlite3_errstr(rc));
        sqlite3_free(err);
        raise(rc, msg);
    }
}

// --- transactions

namespace {
std::atomic<int> waitingToWrite{0};
std::atomic<int> inWriteTx{0};
}

int AppDb::writersWaiting() { return waitingToWrite.load(); }
int AppDb::writing() { return inWriteTx.load(); }

void AppDb::beginTx() {
    refuseWhenDamaged();
    // Counted while it waits for the write lock, so that a worker's
    // connection holding it can end its transaction early.
    struct Waiting {
        Waiting() { ++waitingToWrite; }
        ~Waiting() { --waitingToWrite; }
    } waiting;
    exec(QStringLiteral("BEGIN IMMEDIATE"));
    txDepth_ = 1;
    ++inWriteTx;
}

void AppDb::commitTx() {
    exec(QStringLiteral("COMMIT"));
    txDepth_ = 0;
    --inWriteTx;
}

void AppDb::rollbackTx() {
    if (txDepth_ > 0) --inWriteTx;
    txDepth_ = 0;
    // The error that brought us here is the one that matters; a failing
    // ROLLBACK must not replace it.
    if (db_ && !sqlite3_get_autocommit(db_)) sqlite3_exec(db_, "ROLLBACK", nullptr, nullptr, nullptr);
}

void AppDb::failTx() {
    rollbackTx();
    try {
        throw;
    } catch (const DbError& e) {
        // Nothing of the transaction stays when the disk is full, so the
        // user can free space and do the same again.
        if (isDiskFull(e)) throw AppError(kDiskFullText);
        throw;
    }
}

void AppDb::checkInTx() const {
    if (txDepth_ > 0 && sqlite3_get_autocommit(db_))
        throw std::logic_error("The transaction was rolled back by the database; nothing more can be written in it.");
}

// --- rows of the synced tables

QString AppDb::insert(const QString& table, const Row& values) {
    const TableInfo& info = catalogued(table);
    checkColumns(table, info, values);
    return tx([&] {
        const QString now = nowTs();
        Row row;
        row.set(QStringLiteral("id"), newId());
        if (table != QLatin1String("units")) {
            const auto unit = setting(QStringLiteral("unit_id"));
            if (!unit) throw AppError("Please set up the unit first.");
            row.set(QStringLiteral("unit_id"), *unit);
        }
        row.set(QStringLiteral("created_at"), now);
        row.set(QStringLiteral("updated_at"), now);
        row.set(QStringLiteral("created_by"), userId_ ? QVariant(*userId_) : QVariant());
        for (const auto& e : values.entries()) row.set(e.first, e.second);

        QString sql = QStringLiteral("INSERT INTO ") + table + QStringLiteral(" (");
        QString marks;
        Args args;
        args.reserve(row.size());
        for (const auto& e : row.entries()) {
            if (!args.isEmpty()) {
                sql += QLatin1String(", ");
                marks += QLatin1String(", ");
            }
            sql += e.first;
            marks += QLatin1Char('?');
            args << e.second;
        }
        sql += QStringLiteral(") VALUES (") + marks + ')';
        exec(sql, args);

        const QString id = row.text(QStringLiteral("id"));
        checkUnique(table, id);
        return id;
    });
}

void AppDb::update(const QString& table, const QString& id, const Row& values) {
    const TableInfo& info = catalogued(table);
    checkColumns(table, info, values);
    tx([&] {
        Row row = values;
        row.set(QStringLiteral("updated_at"), nowTs());
        QString sql = QStringLiteral("UPDATE ") + table + QStringLiteral(" SET ");
        Args args;
        args.reserve(row.size() + 1);
        for (const auto& e : row.entries()) {
            if (!args.isEmpty()) sql += QLatin1String(", ");
            sql += e.first + QLatin1String(" = ?");
            args << e.second;
        }
        sql += QStringLiteral(" WHERE id = ?");
        args << id;
        if (exec(sql, args) != 1) throw AppError("Record not found.");
        checkUnique(table, id);
    });
}

Row AppDb::get(const QString& table, const QString& id) {
    catalogued(table);
    const OptRow row = first(QStringLiteral("SELECT * FROM ") + table + QStringLiteral(" WHERE id = ?"), {id});
    if (!row) throw AppError("Record not found (" + table + ").");
    return *row;
}

void AppDb::checkUnique(const QString& table, const QString& id) {
    const TableInfo& info = catalogued(table);
    for (const QString& sql : info.uniqueChecks)
        if (!query(sql, {id}).isEmpty()) throw AppError("This already exists in " + info.label + ".");
}

// --- raw access

int AppDb::changes() const { return db_ ? sqlite3_changes(db_) : 0; }

bool AppDb::isAutocommit() const { return !db_ || sqlite3_get_autocommit(db_) != 0; }

int AppDb::userVersion() { return int(intOf(QStringLiteral("PRAGMA user_version"))); }

void AppDb::setForeignKeys(bool on) {
    // SQLite ignores this pragma inside a transaction; refuse rather than
    // leave the caller believing it took effect.
    if (txDepth_ > 0 || !isAutocommit())
        throw std::logic_error("Foreign keys can be switched only outside a transaction.");
    execScript(on ? QStringLiteral("PRAGMA foreign_keys = ON") : QStringLiteral("PRAGMA foreign_keys = OFF"));
}

void AppDb::restoreFrom(const QString& sourcePath) {
    if (!db_) throw std::logic_error("The database is closed.");
    if (txDepth_ > 0 || !isAutocommit())
        throw std::logic_error("A database cannot be restored inside a transaction.");
    sqlite3* src = openHandle(sourcePath, SQLITE_OPEN_READONLY);
    // Nothing of this connection may be in use while the pages are copied.
    finalizeAll();
    sqlite3_backup* backup = sqlite3_backup_init(db_, "main", src, "main");
    if (!backup) {
        const DbError e(sqlite3_errcode(db_), QString::fromUtf8(sqlite3_errmsg(db_)));
        sqlite3_close(src);
        throw e;
    }
    const int rc = sqlite3_backup_step(backup, -1);
    const int finish = sqlite3_backup_finish(backup);
    if (rc != SQLITE_DONE || finish != SQLITE_OK) {
        const int code = rc != SQLITE_DONE ? rc : finish;
        QString msg = QString::fromUtf8(sqlite3_errmsg(db_));
        if (sqlite3_errcode(db_) == SQLITE_OK) msg = QString::fromUtf8(sqlite3_errstr(code));
        sqlite3_close(src);
        throw DbError(code, msg);
    }
    sqlite3_close(src);
    damaged_ = false;
    addMissingObjects();
    // A backup made before the balance tables existed, or one whose tables
    // differ from this program's, gets them before anything reads.
    ensureBalances();
}

void AppDb::addMissingObjects() {
    const QStringList missing = missingObjects(*this);
    if (missing.isEmpty()) return;
    tx([&] {
        for (const QString& statement : missing) execScript(statement);
    });
}

void AppDb::replaceWith(const QString& staged, const QString& oldKeptAs) {
    if (!db_) throw std::logic_error("The database is closed.");
    if (txDepth_ > 0 || !isAutocommit())
        throw std::logic_error("A database cannot be replaced inside a transaction.");
    if (!QFileInfo(staged).isFile())
        throw DbError(SQLITE_CANTOPEN, QStringLiteral("No database to put in place (") +
                                           QDir::toNativeSeparators(staged) + ')');
    finalizeAll();
    // The last connection to close checkpoints the write-ahead log and
    // deletes it; a log left beside the file would be read into the new one.
    if (sqlite3_close(db_) != SQLITE_OK) throwDb(db_, sqlite3_errcode(db_));
    db_ = nullptr;
    std::optional<DbError> failed;
    if (QFileInfo::exists(path_ + QStringLiteral("-wal"))) {
        failed.emplace(SQLITE_BUSY, QStringLiteral("The database is still in use by another program."));
    } else {
        std::error_code ec;
        if (!oldKeptAs.isEmpty()) {
            QFile::remove(oldKeptAs);
            // Without links the rename frees the old file's space itself.
            std::filesystem::create_hard_link(std::filesystem::path(path_.toStdU16String()),
                                              std::filesystem::path(oldKeptAs.toStdU16String()), ec);
            ec.clear();
        }
        std::filesystem::rename(std::filesystem::path(staged.toStdU16String()),
                                std::filesystem::path(path_.toStdU16String()), ec);
        if (ec)
            failed.emplace(SQLITE_CANTOPEN, QStringLiteral("The restored file could not be put in place (") +
                                                QString::fromStdString(ec.message()) + ')');
        else
            syncFolder(path_);
    }
    db_ = openHandle(path_, SQLITE_OPEN_READWRITE);
    if (!failed) {
        ++generation_;
        // Another file: what was known of the old one no longer holds.
        damaged_ = false;
    }
    // A restore builds the balance tables in the staged file; a file put in
    // place without them gets them here, before anything reads it.
    initialise(Balances::build);
    if (failed) throw *failed;
}

void AppDb::finalizeAll() {
    for (sqlite3_stmt* st : std::as_const(cache_)) sqlite3_finalize(st);
    cache_.clear();
}

void AppDb::releaseMemory() {
    if (!db_) return;
    for (auto it = cache_.begin(); it != cache_.end();) {
        if (sqlite3_stmt_busy(*it)) {
            ++it;
            continue;
        }
        sqlite3_finalize(*it);
        it = cache_.erase(it);
    }
    sqlite3_db_release_memory(db_);
}

void AppDb::gatherStatistics(bool everyTable, const QStringList& tables) {
    if (!db_ || sqlite3_db_readonly(db_, "main") != 0) return;
    // Rows sampled per index by each analysis.
    constexpr int kSampleRows = 400;
    try {
        execScript(QStringLiteral("PRAGMA analysis_limit = ") + QString::number(kSampleRows));
        for (const QString& table : tables) execScript(QStringLiteral("ANALYZE ") + table);
        execScript(everyTable ? QStringLiteral("PRAGMA optimize = 0x10002") : QStringLiteral("PRAGMA optimize"));
    } catch (const std::exception&) {
    }
}

void AppDb::close() {
    if (!db_) return;
    // Only the store's own connection: a backup's copy is left as written.
    if (guardsData_ && txDepth_ == 0 && !damaged_) gatherStatistics();
    finalizeAll();
    sqlite3_close_v2(db_);
    db_ = nullptr;
    if (txDepth_ > 0) --inWriteTx;
    txDepth_ = 0;
}
