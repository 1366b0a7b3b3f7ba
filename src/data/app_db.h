#pragma once
#include "app_error.h"
#include "row.h"

#include <QByteArrayView>
#include <QHash>
#include <QString>
#include <functional>
#include <initializer_list>
#include <memory>
#include <optional>
#include <utility>

struct sqlite3;
struct sqlite3_stmt;

// The one open SQLite connection of the process and the thin layer through
// which every part of the system reads and writes the unit's data.
class AppDb {
public:
    // When a file that lacks the balance tables gets them (see balances.h).
    enum class Balances {
        build,  // at once, inside open
        later,  // by the caller, through buildBalances, before anything reads
    };
    // Opens or creates the file read-write and initialises it: pragmas,
    // refusal of a newer schema, the whole schema for a new file, and the
    // balance tables built from history when the file lacks them.
    static std::unique_ptr<AppDb> open(const QString& path, Balances when = Balances::build);
    // A second connection that only reads (to inspect a backup file).
    // No pragmas are changed and no schema is created.
    static std::unique_ptr<AppDb> openReadOnly(const QString& path);
    // A read-write connection that changes no pragma and creates no schema
    // (an empty file when none is there): for the copies the backup service
    // builds on its worker thread.
    static std::unique_ptr<AppDb> openCopy(const QString& path);
    ~AppDb();
    AppDb(const AppDb&) = delete;
    AppDb& operator=(const AppDb&) = delete;

    // --- queries (arguments bound to ? in order; bool binds as 1/0)
    Rows query(const QString& sql, const Args& args = {});
    // The columns of the row each() is at, read in place: nothing is made
    // of them but what the caller makes. Valid only during the call.
    class Cells {
    public:
        explicit Cells(sqlite3_stmt* st) : st_(st) {}
        QByteArrayView text(int column) const;  // UTF-8; empty for NULL
        qint64 integer(int column) const;
        double real(int column) const;
        bool isNull(int column) const;
        // A blob, which SQLite never takes as equal to a text of the same
        // bytes. Asked before text(), which converts the cell in place.
        bool isBlob(int column) const;
        // As a query's Row holds it: qint64, double, QString, QByteArray or null.
        QVariant value(int column) const;

    private:
        sqlite3_stmt* st_;
    };
    // Runs a query and hands each row to fn as it is read, without making a
    // Row of it: for reads of tens of thousands of rows that the caller
    // keeps in a shape of its own.
    void each(const QString& sql, const Args& args, const std::function<void(const Cells&)>& fn);
    // The values of one row of writeEach, bound in place by their place in
    // the statement (from 1): the bytes must stay valid until the row is
    // written.
    class Binder {
    public:
        explicit Binder(sqlite3_stmt* st) : st_(st) {}
        void text(int at, QByteArrayView utf8) const;
        void blob(int at, QByteArrayView bytes) const;
        void integer(int at, qint64 n) const;
        // SQLite's code for the first value it refused, or SQLITE_OK.
        int failure() const { return failure_; }

    private:
        void check(int rc) const;
        sqlite3_stmt* st_;
        mutable int failure_ = 0;
    };
    // Runs one write statement once for each of `rows` rows, with the values
    // bind gives for that row, without making a Row or an Args of them: for
    // the hundreds of thousands of rows a build of totals writes.
    void writeEach(const QString& sql, qsizetype rows,
                   const std::function<void(qsizetype row, const Binder&)>& bind);
    OptRow first(const QString& sql, const Args& args = {});
    QVariant scalar(const QString& sql, const Args& args = {});
    qint64 intOf(const QString& sql, const Args& args = {});
    // Runs one statement for its effect; returns the rows it changed.
    int exec(const QString& sql, const Args& args = {});
    // Runs SQL text as is (pragmas, schema statements); may hold several
    // statements. Never takes outside values.
    void execScript(const QString& sql);

    // --- transactions: BEGIN IMMEDIATE at depth 0, nested calls join.
    // A body or a COMMIT that fails rolls the whole transaction back and
    // passes the error on; a full disk passes on as its sentence.
    template <class F>
    auto tx(F&& fn) -> decltype(fn()) {
        if (txDepth_ > 0) return fn();
        beginTx();
        try {
            if constexpr (std::is_void_v<decltype(fn())>) {
                fn();
                commitTx();
            } else {
                auto result = fn();
                commitTx();
                return result;
            }
        } catch (...) {
            failTx();
        }
    }
    int txDepth() const { return txDepth_; }
    // How many connections of the process are starting a transaction now,
    // that is, waiting for the write lock or about to take it: a worker
    // writing in many transactions ends its own early and lets them in.
    static int writersWaiting();
    // How many connections of the process are inside a transaction of
    // tx() now, from its BEGIN to its COMMIT or ROLLBACK.
    static int writing();

    // --- rows of the synced tables
    // Inserts one row with a new id and the audit columns; returns the id.
    QString insert(const QString& table, const Row& values);
    // Changes the named columns of one row and its updated_at.
    void update(const QString& table, const QString& id, const Row& values);
    Row get(const QString& table, const QString& id);

    // --- signed-in user
    const std::optional<QString>& userId() const { return userId_; }
    void setUserId(std::optional<QString> id) { userId_ = std::move(id); }

    // --- local settings, numbers
    std::optional<QString> setting(const QString& key);
    void setSetting(const QString& key, const QString& value);
    void removeSetting(const QString& key);
    bool isReady();
    QString unitId();
    QString godamId();
    QString nextDocNo(const QString& prefix);
    QString nextBarcode();
    QString barcodePrefix();

    // --- permissions and the unit
    bool can(const QString& module, const QString& action);
    void require(const QString& module, const QString& action);
    void createUnit(const QString& name, const std::optional<QString>& address,
                    const std::optional<QString>& phone);
    void joinUnit(const QString& unitId, const QString& deviceCode,
                  const std::optional<QString>& deviceId = std::nullopt);

    // --- the balance tables
    // True when the file holds journal lines and stock moves but not the
    // balance tables and triggers exactly as this program makes them.
    bool needsBalances();
    // Drops whatever of the balance tables and triggers the file holds,
    // creates them anew and fills them from the live rows, all in one
    // transaction: a failure leaves the file as it was.
    void buildBalances();
    // buildBalances when needsBalances.
    void ensureBalances();

    // --- statistics for the planner
    // Every file gets them as SQLite advises: the tables this connection
    // used are looked at before the store's connection closes, every table
    // after the balance tables are built, and a table is analysed when it
    // never was or has grown many times over since. Each analysis reads a
    // bounded sample of every index (milliseconds, whatever the size), so
    // a shop's file holds what such samples give. Nothing is refused when
    // it fails: the statistics only guide the planner.
    // With tables, those are analysed first whatever they hold (names of
    // the store's own tables, never from outside).
    void gatherStatistics(bool everyTable = false, const QStringList& tables = {});

    // --- raw access for backup and sync
    sqlite3* handle() const { return db_; }
    QString path() const { return path_; }
    int changes() const;
    // Rows of these tables inserted, changed or deleted through this
    // connection since the store was opened (those of triggers, and of
    // statements rolled back later, included): whoever keeps rows read from
    // them can tell whether they may have changed since.
    qint64 changesTo(std::initializer_list<const char*> tables) const;
    // From now on the store keeps, for each of these tables, the rowids of
    // its last kKeptRowChanges inserted or changed rows, for changedRows.
    void followRows(std::initializer_list<const char*> tables);
    static constexpr qint64 kKeptRowChanges = 16384;
    // The rows of a followed table inserted or changed since its count
    // (changesTo of that table alone) was `since`, repeats included; none
    // when they are not known: the table was not followed then, more rows
    // changed than are kept, or a row was deleted.
    std::optional<QList<qint64>> changedRows(const char* table, qint64 since) const;
    bool isAutocommit() const;
    int userVersion();
    void setForeignKeys(bool on);  // only outside a transaction
    // Copies the whole database of the file at sourcePath into this
    // connection with the online backup interface, then gives it the
    // balance tables if it lacks them, before anything reads it.
    void restoreFrom(const QString& sourcePath);
    // Makes the indexes, views and triggers of a new database that the file
    // lacks (a file made before they were added, or a copy that lost them:
    // without the capture triggers nothing would be queued for the server,
    // without the delete guards rows could be deleted). Done at open and
    // after a restore. A file that lacks a table or column is refused at
    // open (schema_check.h).
    void addMissingObjects();
    // Puts the complete database file `staged` (beside this one, on the same
    // file system) in the place of this connection's file in one step: the
    // connection is closed, the file renamed over the open one and opened
    // again as open() does. A process stopped at any moment leaves either
    // the old file or the staged one under the name. When the rename cannot
    // be made the old file is opened again and the error passes on.
    // Given oldKeptAs, the old file stays under that name (a second link to
    // it, where the file system has them), so that the rename does not wait
    // for a large file's space to be freed; the caller deletes it.
    void replaceWith(const QString& staged, const QString& oldKeptAs = QString());
    // Counts the files replaceWith put in place, so that work begun on the
    // data before can tell that the data is no longer the same.
    quint64 generation() const { return generation_; }
    // Finalises cached statements and closes the connection.
    void close();
    // Gives back what the connection keeps for reading again soon: the
    // statements kept prepared (each is prepared anew when next run) and the
    // pages of its cache that no read holds. A statement being read from
    // stays.
    void releaseMemory();

    // --- a file the store cannot use
    // True once a statement of this connection met a damaged page, or a
    // check of the data found it damaged: from then on every write is
    // refused with the damaged file's sentence, until replaceWith puts
    // another file in place.
    bool damaged() const { return damaged_; }
    void markDamaged() { damaged_ = true; }

private:
    AppDb(sqlite3* db, QString path);
    // The pragmas of open(); refuses a newer schema, creates a new one, and
    // gives an older file its balance tables when told to.
    void initialise(Balances when);
    void beginTx();
    void commitTx();
    void rollbackTx();
    // Rolls back and throws the error being handled again.
    [[noreturn]] void failTx();
    // Refuses a statement inside a transaction that SQLite has already
    // rolled back on its own (after a full disk, say): run outside it, the
    // statement would commit by itself.
    void checkInTx() const;
    sqlite3_stmt* prepare(const QString& sql);
    void bind(sqlite3_stmt* st, const Args& args);
    void checkUnique(const QString& table, const QString& id);
    void finalizeAll();
    // The connection's error for a failed call: a damaged page of the open
    // data file marks it damaged and becomes its sentence; anything else a
    // DbError with SQLite's text and the system's error number.
    [[noreturn]] void raise(int rc);
    [[noreturn]] void raise(int rc, const QString& message);
    // Refuses a write (or a transaction) once the file is known damaged.
    void refuseWhenDamaged(sqlite3_stmt* st) const;
    void refuseWhenDamaged() const;
    // The open() checks of a file before anything reads it: a folder in the
    // file's place, a file SQLite could open for reading only.
    static void checkPlace(const QString& path);
    void checkWritable();

    static void onRowChange(void* self, int op, const char* database, const char* table, qint64 rowid);

    sqlite3* db_ = nullptr;
    QString path_;
    int txDepth_ = 0;
    // The changes to one table, and for a followed table the rowids of the
    // latest: rowids[i] is the change numbered firstKept + i (from 0).
    struct TableChanges {
        qint64 count = 0;
        bool followed = false;
        qint64 firstKept = 0;
        qint64 lastDelete = -1;  // the number of the latest delete
        QList<qint64> rowids;
    };
    QHash<QByteArray, TableChanges> tableChanges_;  // by table name
    std::optional<QString> userId_;
    quint64 generation_ = 0;
    QHash<QString, sqlite3_stmt*> cache_;
    bool guardsData_ = false;  // the store's own connection (open), not a copy's
    bool damaged_ = false;
};

// A database error from SQLite, passed on unchanged to the screens.
class DbError : public std::runtime_error {
public:
    DbError(int code, const QString& message, int systemErrno = 0)
        : std::runtime_error(message.toStdString()), code_(code), systemErrno_(systemErrno) {}
    int code() const { return code_; }
    // The operating system's error number behind an I/O error, or 0.
    int systemErrno() const { return systemErrno_; }

private:
    int code_;
    int systemErrno_;
};

// The sentences of a data file the store cannot use.
extern const QString kDamagedFileText;   // a damaged page, or not a database at all
extern const QString kDiskFullText;      // no room left to write
// True when the error means the disk (or the user's quota) is full: SQLite's
// own code for it, or an I/O error whose cause was no space left.
bool isDiskFull(const DbError& e);
