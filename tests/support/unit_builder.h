#pragma once
#include "data/app_db.h"
#include "data/clock.h"
#include "data/factory.h"

#include <QDateTime>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>
#include <memory>
#include <optional>

// A clock that moves on by one millisecond at every reading, so rows made
// one after another have distinct, ordered timestamps.
class TickingClock : public Clock {
public:
    explicit TickingClock(QDateTime start) : t_(std::move(start)) {}
    QDateTime now() const override { return t_.addMSecs(ticks_++); }

private:
    QDateTime t_;
    mutable qint64 ticks_ = 0;
};

// Master data for posting tests, written straight through AppDb::insert so
// that a posting test depends only on the store and the engine.
class UnitBuilder {
public:
    explicit UnitBuilder(AppDb& db) : db_(db) {}

    // Creates the unit with its accounts, "Godam" and standard roles and
    // signs in an administrator.
    void setUpUnit();
    QString godam() { return db_.godamId(); }

    QString location(const QString& name, const QString& kind = QStringLiteral("outlet"));
    QString color(const QString& name);
    QString size(const QString& name, int sortOrder = 0);
    QString category(const QString& name);
    QString material(const QString& name, bool hasColor = false,
                     const QString& uom = QStringLiteral("meter"));
    QString item(const QString& name, qint64 cuttingRate = 0, qint64 stitchingRate = 0);
    QString variant(const QString& itemId, const QString& sizeId, const QString& colorId);
    QString recipe(const QString& itemId, const QString& materialId, double qtyPerPc,
                   const QString& stage = QStringLiteral("cutting"),
                   const std::optional<QString>& sizeId = std::nullopt,
                   const std::optional<QString>& colorId = std::nullopt);
    QString supplier(const QString& name);
    QString customer(const QString& name);
    QString worker(const QString& name, const QString& kind = QStringLiteral("worker"),
                   bool earnsWages = true);
    // Signs in a new user of one of the standard roles ("Manager",
    // "Store Keeper", "Cashier"); returns the user's id.
    QString signInAs(const QString& roleName);

private:
    QString insert(const QString& table, const Row& values);

    AppDb& db_;
    QString category_;
    int users_ = 0;
};

// A temporary database with a unit, a signed-in administrator, the engine
// and a ticking clock, for posting tests.
class PostingUnit {
public:
    PostingUnit();
    ~PostingUnit();

    QTemporaryDir dir;
    std::unique_ptr<AppDb> db;
    std::unique_ptr<Factory> f;
    std::unique_ptr<UnitBuilder> b;
    TickingClock clock{QDateTime(QDate(2025, 1, 6), QTime(9, 0), Qt::UTC)};
};

// The live journal lines of one document in writing order, each as
// "<account> D<debit>" or "<account> C<credit>", followed by " <party>"
// when the line has one.
QStringList journalOf(AppDb& db, const QString& sourceId);
