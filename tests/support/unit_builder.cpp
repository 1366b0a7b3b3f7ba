/*
 * Fills a test database with master data and reads back the journal that postings leave in it. The
 * UnitBuilder methods turn their arguments into a Row and return the new row's id, which the test
 * hands on to later calls: item, size and color ids go into variant(), item and material ids into
 * recipe(). PostingUnit ties the database, engine, builder and clock together and controls the
 * order in which they start and end.
 */
#include "unit_builder.h"

#include "auth_fixture.h"

#include <stdexcept>

namespace {
// An unset value becomes an invalid QVariant, which keeps it distinct from a string that is set
// but empty.
QVariant opt(const std::optional<QString>& s) { return s ? QVariant(*s) : QVariant(); }
}  // namespace

// Each row goes in through a tx call of its own, so a test can build data step by step without
// opening a transaction.
QString UnitBuilder::insert(const QString& table, const Row& values) {
    return db_.tx([&] { return db_.insert(table, values); });
}

void UnitBuilder::setUpUnit() {
    // Comes before the unit is set up, so that it is already in force when the administrator is
    // made.
    authfix::useFastHashes();
    authfix::setUpUnit(db_);
}

QString UnitBuilder::location(const QString& name, const QString& kind) {
    return insert(QStringLiteral("locations"), {{QStringLiteral("name"), name}, {QStringLiteral("kind"), kind}});
}

QString UnitBuilder::color(const QString& name) {
    return insert(QStringLiteral("colors"), {{QStringLiteral("name"), name}});
}

QString UnitBuilder::size(const QString& name, int sortOrder) {
    return insert(QStringLiteral("sizes"),
                  {{QStringLiteral("name"), name}, {QStringLiteral("sort_order"), sortOrder}});
}

QString UnitBuilder::category(const QString& name) {
    return insert(QStringLiteral("categories"), {{QStringLiteral("name"), name}});
}

QString UnitBuilder::material(const QString& name, bool hasColor, const QString& uom) {
    return insert(QStringLiteral("materials"), {{QStringLiteral("name"), name},
                                                {QStringLiteral("uom"), uom},
                                                {QStringLiteral("has_color"), hasColor ? 1 : 0}});
}

QString UnitBuilder::item(const QString& name, qint64 cuttingRate, qint64 stitchingRate) {
    // The first item creates the category and later items of this builder share it; a test without
    // items gets no "General" row.
    if (category_.isEmpty()) category_ = category(QStringLiteral("General"));
    return insert(QStringLiteral("items"), {{QStringLiteral("name"), name},
                                            {QStringLiteral("category_id"), category_},
                                            {QStringLiteral("segment"), QStringLiteral("gents")},
                                            {QStringLiteral("cutting_rate"), cuttingRate},
                                            {QStringLiteral("stitching_rate"), stitchingRate}});
}

QString UnitBuilder::variant(const QString& itemId, const QString& sizeId, const QString& colorId) {
    return insert(QStringLiteral("variants"), {{QStringLiteral("item_id"), itemId},
                                               {QStringLiteral("size_id"), sizeId},
                                               {QStringLiteral("color_id"), colorId}});
}

QString UnitBuilder::recipe(const QString& itemId, const QString& materialId, double qtyPerPc,
                            const QString& stage, const std::optional<QString>& sizeId,
                            const std::optional<QString>& colorId) {
    return insert(QStringLiteral("recipe_lines"), {{QStringLiteral("item_id"), itemId},
                                                   {QStringLiteral("material_id"), materialId},
                                                   {QStringLiteral("size_id"), opt(sizeId)},
                                                   {QStringLiteral("color_id"), opt(colorId)},
                                                   {QStringLiteral("qty_per_pc"), qtyPerPc},
                                                   {QStringLiteral("stage"), stage}});
}

QString UnitBuilder::supplier(const QString& name) {
    return insert(QStringLiteral("suppliers"), {{QStringLiteral("name"), name}});
}

QString UnitBuilder::customer(const QString& name) {
    return insert(QStringLiteral("customers"), {{QStringLiteral("name"), name}});
}

QString UnitBuilder::worker(const QString& name, const QString& kind, bool earnsWages) {
    return insert(QStringLiteral("staff"), {{QStringLiteral("name"), name},
                                            {QStringLiteral("kind"), kind},
                                            {QStringLiteral("earns_wages"), earnsWages ? 1 : 0}});
}

QString UnitBuilder::signInAs(const QString& roleName) {
    // The counter goes up before use, so the first call signs in "user1" and the second "user2",
    // even when both have the same role.
    return authfix::signInAs(db_, roleName, QStringLiteral("user%1").arg(++users_));
}

PostingUnit::PostingUnit() {
    // Set before the database opens, so the rows of the unit's own setup take ticking timestamps
    // too.
    setClock(&clock);
    if (!dir.isValid()) throw std::runtime_error("no temporary folder");
    db = AppDb::open(dir.filePath(QStringLiteral("unit.db")));
    f = std::make_unique<Factory>(*db);
    b = std::make_unique<UnitBuilder>(*db);
    b->setUpUnit();
}

PostingUnit::~PostingUnit() {
    // The engine and the builder were made on *db, so they go before it. The clock is unset last
    // but still inside this body: it is the last member declared, so it would be the first
    // destroyed, leaving the global pointer dangling.
    f.reset();
    b.reset();
    db.reset();
    setClock(nullptr);
}

QStringList journalOf(AppDb& db, const QString& sourceId) {
    QStringList out;
    // Voided lines are left out, and rowid gives the order of insertion without relying on
    // timestamps.
    for (const Row& r : db.query(QStringLiteral("SELECT account_code, debit, credit, party_id FROM "
                                                "journal_lines WHERE source_id = ? AND is_void = 0 "
                                                "ORDER BY rowid"),
                                 {sourceId})) {
        QString line = r.text(QStringLiteral("account_code")) + QLatin1Char(' ');
        // A positive debit decides the side: debit 500 with credit 0 gives "D500", debit 0 with
        // credit 500 gives "C500". A line with zero on both sides reads "C0".
        line += r.integer(QStringLiteral("debit")) > 0
                    ? QStringLiteral("D%1").arg(r.integer(QStringLiteral("debit")))
                    : QStringLiteral("C%1").arg(r.integer(QStringLiteral("credit")));
        // Without a party nothing is added, not even a space, so expected strings must end at the
        // amount.
        if (!r.isNull(QStringLiteral("party_id"))) line += QLatin1Char(' ') + r.text(QStringLiteral("party_id"));
        out << line;
    }
    return out;
}
