#pragma once
// Counts the statements a connection runs, through SQLite's statement
// trace, while the log lives: a screen that must not read the database on
// a keystroke is checked with it.
#include "data/app_db.h"

#include <QString>
#include <QStringList>
#include <sqlite3.h>
#include <utility>

class StatementLog {
public:
    explicit StatementLog(AppDb& db) : db_(db.handle()) {
        sqlite3_trace_v2(db_, SQLITE_TRACE_STMT, &StatementLog::onStatement, this);
    }
    ~StatementLog() { sqlite3_trace_v2(db_, 0, nullptr, nullptr); }
    StatementLog(const StatementLog&) = delete;
    StatementLog& operator=(const StatementLog&) = delete;

    qsizetype count() const { return sql_.size(); }
    const QStringList& texts() const { return sql_; }
    // The statements logged so far, and a fresh start.
    QStringList take() { return std::exchange(sql_, {}); }

private:
    static int onStatement(unsigned, void* self, void* stmt, void*) {
        const char* sql = sqlite3_sql(static_cast<sqlite3_stmt*>(stmt));
        static_cast<StatementLog*>(self)->sql_ << QString::fromUtf8(sql ? sql : "");
        return 0;
    }
    sqlite3* db_;
    QStringList sql_;
};
